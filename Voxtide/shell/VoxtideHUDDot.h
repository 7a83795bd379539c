#pragma once

// The pill's status dot.
class VoxtideHUDDot {
public:
    enum class Look { recording, stop, working, cancel };
};
