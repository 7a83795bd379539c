#pragma once

#include <QString>

// Whether a model's files are usable.
enum class ModelAvailabilityStatus {
    bundled,       // ships with the program
    available,     // all its files are on disk
    incomplete,    // the model file is on disk, its expected encoder folder is not
    needsDownload, // the model file is not on disk
};

// The case's name as log lines show it ("incomplete").
QString caseName(ModelAvailabilityStatus status);
