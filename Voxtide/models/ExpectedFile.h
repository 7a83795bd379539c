#pragma once

#include <QByteArray>
#include <QtGlobal>

// A file known in advance by its size and SHA-1 (40 lower-case hexadecimal digits): a download of
// it counts only when both match.
struct ExpectedFile {
    qint64 size = 0;
    QByteArray sha1;
};
