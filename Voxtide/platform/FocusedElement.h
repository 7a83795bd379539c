#pragma once

#include <QString>
#include <expected>
#include <optional>

namespace platform {

// The user-interface element that has the keyboard focus on the desktop, in whichever application,
// described by what the accessibility service can read of it.
//
// Threads: GUI thread; the call never waits long for another application.
class FocusedElement {
public:
    struct Description {
        // The element's role in the accessibility service's own names ("AXTextField",
        // "AXTextArea", "AXComboBox", "AXSearchField", "AXButton", ...); empty when it has none.
        QString role;
        // Whether the selection of its text can be read ("AXSelectedTextRange").
        bool hasSelectedTextRange = false;
        // Whether the line of its insertion point can be read ("AXInsertionPointLineNumber").
        bool hasInsertionPointLineNumber = false;
        // Whether its value can be set ("AXValue"); none when the question fails.
        std::optional<bool> isValueSettable;
        // Whether it is a terminal (the accessibility role terminal, which role reads as "AXTextArea").
        bool isTerminal = false;

        // A read-only element: nothing to type into.
        static Description readOnly()
        {
            Description description;
            description.isValueSettable = false;
            return description;
        }
    };
    enum class Failure {
        // The accessibility service cannot be reached, or the program in front is not on it (xterm,
        // and every program that never enables accessibility): nothing can be known.
        serviceUnavailable,
        noFocusedElement,   // the service answered, but no element has the focus (or it failed to say)
    };

    virtual ~FocusedElement() = default;

    virtual std::expected<Description, Failure> describe() = 0;
};

} // namespace platform
