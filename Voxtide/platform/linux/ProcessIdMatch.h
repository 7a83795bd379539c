#pragma once

#include <cstdint>

namespace platform {

// Whether two process ids name the same process although they may come from different PID
// namespaces: a program reports its id as it sees it (_NET_WM_PID), a bus daemon as it sees the
// program. /proc's NSpid lists a process's id in every namespace from /proc's own inwards.
bool isSameProcess(std::int64_t first, std::int64_t second);

} // namespace platform
