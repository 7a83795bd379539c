#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <array>
#include <string_view>

// Removes what Whisper writes for sounds that are not speech: music note symbols and tags in
// brackets, parentheses or asterisks. The noise filter and the text sanitizer each hold one with
// their own tag patterns. Built once, then used from any thread (matching a compiled
// QRegularExpression changes nothing in it).
class NoiseTagStripper {
public:
    static constexpr std::array<char32_t, 6> musicSymbols {U'\u266A', U'\u266B', U'\u266C', U'\u2669',
        U'\U0001F3B5', U'\U0001F3B6'};

    struct Patterns {
        std::string_view bracketed;
        std::string_view parenthesized;
        std::string_view asterisk;
    };

    explicit NoiseTagStripper(const Patterns& patterns);

    // text without music symbols, then without every match of the bracket, parenthesis and
    // asterisk patterns in that order, then trimmed of white space and line breaks.
    QString strip(QStringView text) const;

private:
    std::array<QRegularExpression, 3> expressions_;
};
