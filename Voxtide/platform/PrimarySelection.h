#pragma once

#include "Voxtide/platform/Pasteboard.h"

namespace platform {

// The desktop's primary selection (the text selected last, which terminals paste on Shift+Insert
// and everyone on a middle click), offered in the clipboard's own terms.
//
// Threads: GUI thread only.
class PrimarySelection : public Pasteboard { };

} // namespace platform
