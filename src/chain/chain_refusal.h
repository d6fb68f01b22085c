// What the chain's commands refuse to do, told in one line (a name another folder publishes, a
// folder that already holds a shop, a shop the database does not have): the user's to mend, not a
// failure of the database or of a file.
#pragma once

#include <stdexcept>

namespace merlanto {

struct ChainRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The folder holds none of a shop's record files: a wrong folder, or one whose files are gone.
// Nothing is published from it, so that the database keeps the shop as it was.
struct NoShopHere : ChainRefusal {
    using ChainRefusal::ChainRefusal;
};

}  // namespace merlanto
