/*
 * Compares the client-id bits above the server's resource mask: with mask 0x001FFFFF, windows
 * 0x04A00001 and 0x04A0002F both keep 0x04A00000 and match.
 */
#include "Voxtide/platform/linux/X11ClientMatch.h"

#include <xcb/xcb.h>

namespace platform {

bool isSameClient(xcb_connection_t* connection, std::uint32_t resource, std::uint32_t other)
{
    const std::uint32_t clientBits = ~xcb_get_setup(connection)->resource_id_mask;
    return (resource & clientBits) == (other & clientBits);
}

} // namespace platform
