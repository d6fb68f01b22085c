// publish --watch: the shop published at once, and again whenever one of its files changes (their
// stamps are looked at four times a second), until asked to stop. When the database goes away the
// watcher says so once, tries again less and less often, and publishes everything it missed once
// the database is back; a refusal (another folder took the shop over, the user may not write the
// tables) ends it.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "base/program_end.h"
#include "chain/shop_publisher.h"

namespace merlanto {

struct WatchLog {
    // A publication that changed something.
    std::function<void(const PublishReport&)> published;
    // One line about the database or the files: gone, back, a problem.
    std::function<void(const std::string&)> note;
    // How a file failure reads in a note.
    std::function<std::string(const RuntimeError&)> describe;
};

// 0 once stopped; 1 when it had to end (its last note says why).
int watchAndPublish(const PublishSettings& settings, const std::stop_token& stop,
                    const WatchLog& log);

}  // namespace merlanto
