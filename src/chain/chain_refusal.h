// What the chain's commands refuse to do, told in one line (a name another folder publishes, a
// folder that already holds a shop, a shop the database does not have): the user's to mend, not a
// failure of the database or of a file.
#pragma once

#include <stdexcept>

namespace merlanto {

struct ChainRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace merlanto
