#pragma once

#include <set>
#include <string>
#include <string_view>

// The last clean-up a transcript gets before it is inserted: music symbols and noise tags go and
// the text is trimmed; in terminal mode a single short command-like sentence also loses its
// closing mark and gets one trailing space, so the next typed word does not run into it, and line
// breaks become spaces, so a dictation never runs a command by itself. Static members only; every
// one may be called from any thread (the pipeline calls them on its transcription task).
struct TextSanitizer {
    TextSanitizer() = delete;

    // The application identifiers that mean a terminal is in front: the published identifiers of
    // Terminal, iTerm2, Ghostty, kitty, Alacritty, Warp and Hyper, and the identifiers the same
    // and the common Linux terminals carry on a Linux desktop (GTK application ids and WM_CLASS
    // class names). Matching is exact and case-sensitive.
    static const std::set<std::string, std::less<>>& terminalBundleIDs();

    // Whether the "cliMode" setting is stored true or the application in front is a terminal.
    static bool isTerminalActive();
    // Whether the application in front is one of terminalBundleIDs().
    static bool isTerminalInFront();

    // text (UTF-8) cleaned; possibly empty.
    static std::string sanitize(std::string_view text, bool isTerminalMode);

    // Whether a sentence mark or line break followed by white space and more text occurs before
    // the closing marks and spaces of text.
    static bool hasInternalSentenceBreaks(std::string_view text);
};
