#pragma once

#include <string>

// A float as the diagnostics print it: the shortest decimal text that reads back as the same float,
// with ".0" on whole numbers ("0.0", "0.5", "1e-05", "1.6777216e+07").
std::string describeFloat(float value);
