/*
 * Keeps the database in step with the shop's files by comparing their stamps with those of the
 * last successful publication and publishing when they differ. The loop in watchAndPublish owns
 * all the state: the publisher, the stamps last published, the retry pause and whether the last
 * attempt failed. Failures either end the watch with 1 or lead to another attempt after a growing
 * pause.
 */
#include "chain/publish_watch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/program_end.h"
#include "base/translation.h"
#include "chain/chain_refusal.h"
#include "chain/database.h"
#include "reading/file_stamp.h"
#include "store/file_steps.h"
#include "store/history_log.h"

namespace merlanto {

namespace {

using namespace std::chrono_literals;

constexpr auto lookEvery = 250ms;
// The pause doubles up to the longest: 0.5, 1, 2, 4, 8, then 15 seconds, as 16 is over the limit.
constexpr auto firstRetry = 500ms;
constexpr auto longestRetry = 15s;

// The shop's files as they stand, and whether each stamp can be trusted (file_stamp.h).
struct FolderStamps {
    std::array<FileStamp, 4> stamps;
    bool settled = true;
    // `settled` is left out: the same stamps can be unsettled at one look and settled at the next,
    // with no change to the files.
    bool operator==(const FolderStamps& other) const { return stamps == other.stamps; }
};

FolderStamps folderStamps() {
    FolderStamps folder;
    const std::array<std::string_view, 4> names = {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE,
                                                   HISTORY_FILE};
    const auto now = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < names.size(); ++i) {
        folder.stamps[i] = stampOf(names[i]);
        folder.settled = folder.settled && isSettled(folder.stamps[i], now);
    }
    return folder;
}

// Trying again is kept for an unreachable server and for `other`; the remaining kinds, such as a
// refused login or missing rights, end the watch.
bool endsTheWatch(const DatabaseFailure& failure) {
    using Kind = DatabaseFailure::Kind;
    return failure.kind != Kind::unreachable && failure.kind != Kind::other;
}

// Sleeps for `pause` or until stopped; false when stopped.
bool pauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds pause) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock<std::mutex> lock(mutex);
    // Nothing notifies `woken`, so only the time or a stop request ends the wait. The predicate
    // stays false, which leaves the answer to stop_requested().
    return !woken.wait_for(lock, stop, pause, [] { return false; }) && !stop.stop_requested();
}

}  // namespace

int watchAndPublish(const PublishSettings& settings, const std::stop_token& stop,
                    const WatchLog& log) {
    std::unique_ptr<ShopPublisher> publisher;
    std::optional<FolderStamps> published;
    std::chrono::milliseconds retry = firstRetry;
    bool failing = false;
    while (!stop.stop_requested()) {
        // Taken before publishing, so a file changed during publish() differs from these stamps at
        // the next look and is published again.
        const FolderStamps now = folderStamps();
        // Equal stamps are not enough to skip: while the stored ones were unsettled, publish()
        // runs again.
        if (published && *published == now && published->settled) {
            if (!pauseUnlessStopped(stop, lookEvery)) break;
            continue;
        }
        try {
            // Made inside the try, so that a failure to connect is handled like one while
            // publishing.
            if (!publisher) publisher = std::make_unique<ShopPublisher>(settings);
            const PublishReport report = publisher->publish();
            if (failing) {
                log.note(filled(tr("publishing again to {1}"), {publisher->where()}));
                failing = false;
            }
            if (!report.upToDate || !report.notices.empty()) log.published(report);
            published = now;
            retry = firstRetry;
            continue;
        } catch (const NoShopHere& gone) {
            // The files may come back (a folder being copied into place): the watcher waits.
            if (!failing) log.note(filled(tr("{1}; waiting for them"), {gone.what()}));
        } catch (const ChainRefusal& refusal) {
            log.note(refusal.what());
            return 1;
        } catch (const DatabaseFailure& failure) {
            if (endsTheWatch(failure)) {
                log.note(failure.what());
                return 1;
            }
            // Only the first of a run of failures is noted, even if the cause changes; a success
            // clears `failing`.
            if (!failing) {
                log.note(filled(tr("{1}; trying again until it answers (nothing is lost)"),
                                {failure.what()}));
            }
            // A connection that failed once is made anew.
            publisher.reset();
        } catch (const RuntimeError& error) {
            if (!failing) {
                log.note(
                    filled(tr("{1}; trying again until it can be read"), {log.describe(error)}));
            }
        }
        // Reached only after a failure that did not end the watch; a success has already continued
        // the loop.
        failing = true;
        if (!pauseUnlessStopped(stop, retry)) break;
        retry = std::min<std::chrono::milliseconds>(retry * 2, longestRetry);
    }
    return 0;
}

}  // namespace merlanto
