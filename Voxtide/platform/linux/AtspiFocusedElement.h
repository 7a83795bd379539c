#pragma once

#include "Voxtide/platform/FocusedElement.h"

#include <memory>

namespace platform {

class AtspiFocusTracker;

// The focused element on Linux, as AT-SPI tells it: in the application whose window is active
// (matched by process id; when that program is not on the bus the service counts as unavailable),
// the element that last reported the focus, or, for a program that has reported nothing yet, the
// element with the focused state (preferring one with the Text interface, since a text view also
// reports its focused viewport). While no window of that program is active, as when a key grab
// (the trigger key's own, while it is down) has taken the focus from its window, the element that
// last lost the focus there, with none taken since, still has it. Text roles map to the
// accessibility roles the program knows: entry, password text and one-line text to "AXTextField",
// multi-line text and terminal to "AXTextArea", combo box to "AXComboBox"; other roles to none. A Text interface answers the text
// selection and insertion point, the editable state a settable value; a read-only element counts
// as none of them. The programs are asked on a thread of their own: when the program in front
// has reported nothing and does not answer within a short time, nothing can be known (the service
// counts as unavailable). This program's own windows are read through Qt directly.
class AtspiFocusedElement final : public FocusedElement {
public:
    // Starts following the focus.
    AtspiFocusedElement();
    ~AtspiFocusedElement() override;

    std::expected<Description, Failure> describe() override;

private:
    std::unique_ptr<AtspiFocusTracker> tracker_;
};

} // namespace platform
