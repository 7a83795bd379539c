#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace platform {

// Whether two X resources (windows) were made by the same client of the server that connection
// talks to: every resource a client makes carries its client's base in the bits outside the
// server's resource mask.
bool isSameClient(xcb_connection_t* connection, std::uint32_t resource, std::uint32_t other);

} // namespace platform
