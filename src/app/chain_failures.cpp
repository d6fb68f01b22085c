/*
 * Runs the work it is given; both handlers fall through to the shared `return 1`, and an exception
 * of neither type passes on to the caller.
 */
#include "app/chain_failures.h"

#include <string>

#include "chain/chain_refusal.h"
#include "chain/database.h"

namespace merlanto {

int tellingChainFailures(CommandOutput& out, const std::function<int()>& run) {
    try {
        return run();
    } catch (const ChainRefusal& refusal) {
        out.problem(std::string("merlanto: ") + refusal.what());
    } catch (const DatabaseFailure& failure) {
        out.problem(std::string("merlanto: ") + failure.what());
    }
    return 1;
}

}  // namespace merlanto
