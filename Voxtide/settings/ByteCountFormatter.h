#pragma once

#include <QString>
#include <cstdint>

// Sizes of model files as the user reads them: decimal megabytes or gigabytes (1 MB = 1,000,000
// bytes), at most one fraction digit for megabytes and two for gigabytes, trailing zeros dropped:
// "148 MB", "487.6 MB", "1.53 GB". The number follows the user's locale.
class ByteCountFormatter {
public:
    ByteCountFormatter() = delete;

    static QString string(std::int64_t bytes);
};
