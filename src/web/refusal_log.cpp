/*
 * Keeps, for each client address, when a line was last logged and how many refusals were held back
 * since; refused logs or counts, and flush reports the counts and drops the entries, which keeps
 * the map from growing.
 */
#include "web/refusal_log.h"

namespace merlanto {

RefusalLog::RefusalLog(Log log, std::chrono::milliseconds every)
    : log_(std::move(log)), every_(every) {}

void RefusalLog::sayLeft(const std::string& address, Address& state) {
    if (state.left == 0) return;
    log_(std::to_string(state.left) + (state.left == 1 ? " more refusal" : " more refusals") +
         " from " + address + " not logged");
    state.left = 0;
}

void RefusalLog::refused(const std::string& address, const std::string& line,
                         Clock::time_point now) {
    const auto [found, added] = addresses_.try_emplace(address);
    Address& state = found->second;
    // A new entry's `logged` is only the clock's epoch, so `added` ensures a first refusal is
    // logged.
    if (!added && now - state.logged < every_) {
        ++state.left;
        return;
    }
    sayLeft(address, state);
    log_(line);
    state.logged = now;
}

void RefusalLog::flush(Clock::time_point now, bool all) {
    for (auto at = addresses_.begin(); at != addresses_.end();) {
        if (!all && now - at->second.logged < every_) {
            ++at;
            continue;
        }
        sayLeft(at->first, at->second);
        at = addresses_.erase(at);
    }
}

}  // namespace merlanto
