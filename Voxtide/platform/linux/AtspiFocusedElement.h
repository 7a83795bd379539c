#pragma once

#include "Voxtide/platform/FocusedElement.h"

namespace platform {

// The focused element on Linux, read through AT-SPI: in the application whose window is active
// (matched by process id; when that program is not on the bus the service counts as unavailable),
// the element with the focused state (preferring one with the Text interface, since a text view
// also reports its focused viewport). Text roles map to the accessibility roles the program
// knows: entry, password text and one-line text to "AXTextField", multi-line text and terminal
// to "AXTextArea", combo box to "AXComboBox"; other roles to none. A Text interface answers the
// text selection and insertion point, the editable state a settable value; a read-only element
// counts as none of them. This
// program's own windows are read through Qt directly, as asking ourselves over the bus from the
// GUI thread would wait for an answer that thread has to give.
class AtspiFocusedElement final : public FocusedElement {
public:
    std::expected<Description, Failure> describe() override;
};

} // namespace platform
