#include "Voxtide/engine/TextSanitizer.h"

#include "Voxtide/engine/NoiseTagStripper.h"
#include "Voxtide/engine/UnicodeText.h"
#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UserDefaults.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

constexpr std::string_view bracketedNoisePattern =
    R"((?i)\[[^\]]*(?:blank_audio|music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|noise|sound|background|tune|song|audio)[^\]]*\])";
constexpr std::string_view parenthesizedNoisePattern =
    R"((?i)\([^)]*(?:speaking|music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|blank_audio|noise|sound|background|tune|song|audio)[^)]*\))";
constexpr std::string_view asteriskNoisePattern =
    R"((?i)\*[^*]*(?:music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|snort|inaudible|blank_audio|noise|sound)\*)";

// A sentence mark or line break, then white space, then more text.
constexpr std::string_view sentenceBreakPattern = R"([.!?\n]\s+\S)";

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

bool hasSentenceBreakBeforeEnd(QStringView text)
{
    static const QRegularExpression sentenceBreak(
        QString::fromUtf8(sentenceBreakPattern), QRegularExpression::UseUnicodePropertiesOption);
    constexpr std::array<QStringView, 4> closingMarks {u".", u"?", u"!", u" "};
    while (std::ranges::any_of(closingMarks, [&](QStringView mark) { return hasSuffix(text, mark); }))
        text.chop(1);
    return sentenceBreak.matchView(text).hasMatch();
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
    };
    return identifiers;
}

bool TextSanitizer::isTerminalActive()
{
    if (platform::UserDefaults::standard().boolValue(cliModeKey) == true)
        return true;
    const std::optional<std::string> identifier = platform::Service<platform::FrontApplication>::get().bundleIdentifier();
    return identifier && terminalBundleIDs().contains(*identifier);
}

std::string TextSanitizer::sanitize(std::string_view text, bool isTerminalMode)
{
    QString cleaned = stripper().strip(QString::fromUtf8(text));
    if (cleaned.isEmpty() || !isTerminalMode)
        return cleaned.toStdString();

    if (!hasSentenceBreakBeforeEnd(cleaned) && endsWithClosingMarkToDrop(cleaned)) {
        cleaned.chop(1);
        cleaned = trimmedBy(cleaned, isSpaceOrTab).toString();
    }
    if (!cleaned.isEmpty() && !hasSuffix(cleaned, u" "))
        cleaned.append(u' ');
    return cleaned.toStdString();
}

bool TextSanitizer::hasInternalSentenceBreaks(std::string_view text)
{
    return hasSentenceBreakBeforeEnd(QString::fromUtf8(text));
}
