/*
 * Decides whether two process ids name one process by reading each id's NSpid line from /proc and
 * checking whether either list contains the other id.
 */
#include "Voxtide/platform/linux/ProcessIdMatch.h"

#include <algorithm>
#include <format>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// The NSpid entries of process id as /proc numbers it; empty when it is not there.
std::vector<std::int64_t> namespaceIds(std::int64_t id)
{
    std::ifstream status(std::format("/proc/{}/status", id));
    std::vector<std::int64_t> ids;
    for (std::string line; std::getline(status, line);) {
        // Only the first NSpid line is read; the loop stops after it.
        if (!line.starts_with("NSpid:"))
            continue;
        // The six characters of "NSpid:" are skipped; a missing /proc entry gives no lines and so
        // an empty list.
        std::istringstream fields(line.substr(6));
        for (std::int64_t value = 0; fields >> value;)
            ids.push_back(value);
        break;
    }
    return ids;
}

bool listsAsNested(std::int64_t id, std::int64_t other)
{
    return std::ranges::contains(namespaceIds(id), other);
}

} // namespace

bool isSameProcess(std::int64_t first, std::int64_t second)
{
    // Equal ids match at once, even zero or negative ones; otherwise a non-positive id never
    // reaches /proc. Example: 1234 and 7 match when /proc/1234/status reads "NSpid: 1234 7".
    return first == second || (first > 0 && second > 0 && (listsAsNested(first, second) || listsAsNested(second, first)));
}

} // namespace platform
