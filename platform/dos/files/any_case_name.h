// DOS names on a Linux file system: a pack unzipped on Linux often has its
// names in lower case, and DOS never told the cases apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// The entry of the current directory named `name` without regard to letter
// case, leaving out those that lead nowhere (a symlink to a missing file or
// to itself): the exact spelling when there is one, else the first in byte order of
// those that match (so the choice does not depend on the directory's order);
// nullopt when there is none.
std::optional<std::string> find_any_case(std::string_view name);

}  // namespace platform::dos
