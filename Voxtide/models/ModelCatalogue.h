#pragma once

#include "Voxtide/models/WhisperModelInfo.h"

#include <QString>
#include <vector>

// The fixed list of models, in the settings list's order: the shipped "tiny", then four downloadable
// ones whose addresses are baseDownloadURL followed by their file names. withEncoders gives each
// downloadable model the address of its zipped encoder as well; whisper.cpp uses no such encoder on
// Linux, so the program's catalogue has none there.
std::vector<WhisperModelInfo> makeModelCatalogue(const QString& baseDownloadURL, bool withEncoders);
