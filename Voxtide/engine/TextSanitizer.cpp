#include "Voxtide/engine/TextSanitizer.h"

#include "Voxtide/engine/NoiseTagStripper.h"
#include "Voxtide/engine/UnicodeText.h"
#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UserDefaults.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view bracketedNoisePattern =
    R"((?i)\[[^\]]*(?:blank_audio|music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|noise|sound|background|tune|song|audio)[^\]]*\])";
constexpr std::string_view parenthesizedNoisePattern =
    R"((?i)\([^)]*(?:speaking|music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|blank_audio|noise|sound|background|tune|song|audio)[^)]*\))";
constexpr std::string_view asteriskNoisePattern =
    R"((?i)\*[^*]*(?:music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|snort|inaudible|blank_audio|noise|sound)\*)";

// A question of fewer words than this is a command and loses its question mark.
constexpr qsizetype minWordsOfKeptQuestion = 6;

const QString cliModeKey = QStringLiteral("cliMode");

const NoiseTagStripper& stripper()
{
    static const NoiseTagStripper instance({bracketedNoisePattern, parenthesizedNoisePattern, asteriskNoisePattern});
    return instance;
}

bool endsWithClosingMarkToDrop(QStringView text)
{
    if (hasSuffix(text, u"."))
        return !hasSuffix(text, u"...");
    if (hasSuffix(text, u"?"))
        return whitespaceSeparatedWords(text).size() < minWordsOfKeptQuestion;
    return hasSuffix(text, u"!");
}

bool isSentenceMarkOrLineBreak(QChar unit)
{
    return unit == u'.' || unit == u'!' || unit == u'?' || unit == u'\n';
}

// Whether text has a sentence mark or line break, then white space, then more text (what the
// expression [.!?\n]\s+\S finds), in one pass: a regular expression would try every line break
// of a long run of them again. White space is Unicode's White_Space, which lies in the Basic
// Multilingual Plane, so single code units decide.
bool hasSentenceMarkBeforeMoreText(QStringView text)
{
    for (qsizetype index = 0; index + 1 < text.size();) {
        if (!isSentenceMarkOrLineBreak(text[index]) || !isUnicodeWhiteSpace(text[index + 1].unicode())) {
            ++index;
            continue;
        }
        qsizetype next = index + 1;
        while (next < text.size() && isUnicodeWhiteSpace(text[next].unicode()))
            ++next;
        // Any mark inside the run of white space would reach the same end of it.
        if (next < text.size())
            return true;
        index = next;
    }
    return false;
}

bool hasSentenceBreakBeforeEnd(QStringView text)
{
    constexpr std::array<QStringView, 4> closingMarks {u".", u"?", u"!", u" "};
    while (std::ranges::any_of(closingMarks, [&](QStringView mark) { return hasSuffix(text, mark); }))
        text.chop(1);
    return hasSentenceMarkBeforeMoreText(text);
}

} // namespace

const std::set<std::string, std::less<>>& TextSanitizer::terminalBundleIDs()
{
    static const std::set<std::string, std::less<>> identifiers {
        "com.apple.Terminal",
        "com.googlecode.iterm2",
        "com.mitchellh.ghostty", // Ghostty, also its GTK application id on Linux
        "net.kovidgoyal.kitty",
        "org.alacritty",
        "dev.warp.Warp-Stable",
        "co.zeit.hyper",
        // The same terminals' window classes and application ids on Linux.
        "ghostty",
        "kitty",
        "Alacritty",
        "dev.warp.Warp",
        "Hyper",
        // The common Linux terminals: GTK application ids, then WM_CLASS class names.
        "org.gnome.Terminal",
        "Gnome-terminal",
        "konsole",
        "org.kde.konsole",
        "XTerm",
        "org.xfce.Terminal",
        "Xfce4-terminal",
        "com.gexperts.Tilix",
        "Tilix",
        "Terminator",
        "org.wezfurlong.wezterm",
        "foot",
        "footclient",
        "Lxterminal",
        "Sakura",
        "Mate-terminal",
        "Guake",
        "Tilda",
        "URxvt",
        "UXTerm",
        "Terminology",
        "terminology",
        "Kgx",
        "org.gnome.Console",
        "Ptyxis",
        "org.gnome.Ptyxis",
        "st",
        "St",
        "st-256color",
    };
    return identifiers;
}

bool TextSanitizer::isTerminalActive()
{
    return platform::UserDefaults::standard().boolValue(cliModeKey) == true || isTerminalInFront();
}

bool TextSanitizer::isTerminalInFront()
{
    const std::optional<std::string> identifier = platform::Service<platform::FrontApplication>::get().bundleIdentifier();
    return identifier && terminalBundleIDs().contains(*identifier);
}

std::string TextSanitizer::sanitize(std::string_view text, bool isTerminalMode)
{
    QString cleaned = stripper().strip(fromUtf8(text));
    if (cleaned.isEmpty() || !isTerminalMode)
        return cleaned.toStdString();

    if (!hasSentenceBreakBeforeEnd(cleaned) && endsWithClosingMarkToDrop(cleaned)) {
        cleaned.chop(1);
        cleaned = trimmedBy(cleaned, isSpaceOrTab).toString();
    }
    // A line break would run the first line as a command in a shell without bracketed paste.
    cleaned = joiningLines(cleaned);
    if (!cleaned.isEmpty() && !hasSuffix(cleaned, u" "))
        cleaned.append(u' ');
    return cleaned.toStdString();
}

bool TextSanitizer::hasInternalSentenceBreaks(std::string_view text)
{
    return hasSentenceBreakBeforeEnd(fromUtf8(text));
}
