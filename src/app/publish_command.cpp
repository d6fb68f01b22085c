// merlanto publish: the shop's folder brought into the chain's database, once or, with --watch,
// whenever it changes until SIGINT or SIGTERM. Those two signals are then taken by a thread of
// this command (sigwait), never by a handler, so the watcher ends between two publications and
// the status is 0.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/chain_failures.h"
#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/program_end.h"
#include "base/translation.h"
#include "chain/publish_watch.h"
#include "chain/shop_publisher.h"

namespace merlanto {

namespace {

// "3 movies, 1 game and 2 members".
std::string recordsChanged(const PublishReport& report) {
    // Only counts above zero become parts, so 3 movies written and 2 members removed give "3
    // movies and 2 members removed", and a report without changes gives an empty text.
    std::vector<std::string> parts;
    auto add = [&](std::int64_t count, const char* pattern) {
        if (count > 0) parts.push_back(filled(pattern, {std::to_string(count)}));
    };
    add(report.movies.written, trPlural("{1} movie", "{1} movies", report.movies.written));
    add(report.games.written, trPlural("{1} game", "{1} games", report.games.written));
    add(report.members.written, trPlural("{1} member", "{1} members", report.members.written));
    add(report.movies.removed,
        trPlural("{1} movie removed", "{1} movies removed", report.movies.removed));
    add(report.games.removed,
        trPlural("{1} game removed", "{1} games removed", report.games.removed));
    add(report.members.removed,
        trPlural("{1} member removed", "{1} members removed", report.members.removed));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined with "and", those before it with commas: four parts read "a, b,
        // c and d". The first has nothing before it, even when it is also the last.
        if (i > 0) text += i + 1 == parts.size() ? tr(" and ") : ", ";
        text += parts[i];
    }
    return text;
}

// What one publication sent, in a few words.
std::string publicationText(const PublishReport& report) {
    // At most two parts, the records and then the history; the return at the end counts on that.
    std::vector<std::string> parts;
    if (const std::string records = recordsChanged(report); !records.empty()) {
        parts.push_back(records);
    }
    const HistoryPublication& history = report.history;
    if (history.lines == 1) {
        parts.push_back(filled(tr("history line {1}"), {std::to_string(history.firstLine)}));
    } else if (history.lines > 1) {
        parts.push_back(filled(tr("history lines {1} to {2}"),
                               {std::to_string(history.firstLine),
                                std::to_string(history.firstLine + history.lines - 1)}));
    }
    if (parts.empty()) return tr("nothing new in its records or history");
    return parts.size() == 1 ? parts[0] : parts[0] + "; " + parts[1];
}

// Notices are told first, whether or not anything was sent. The status follows `incomplete` alone,
// so a shop reported as up to date can still end with 1.
int publishOnce(const PublishSettings& settings, CommandOutput& out) {
    ShopPublisher publisher(settings);
    const PublishReport report = publisher.publish();
    for (const std::string& notice : report.notices)
        out.problem("merlanto: " + notice);
    if (report.upToDate) {
        out.line(
            filled(tr("The shop {1} is up to date in {2}."), {report.shop, publisher.where()}));
    } else {
        std::string what = filled(tr("Published the shop {1} to {2}: {3}."),
                                  {report.shop, publisher.where(), publicationText(report)});
        // Both remarks follow the sentence on the same line, and both appear when the report has
        // both flags.
        if (report.registered) what.append(" ").append(tr("It is new to the chain."));
        if (report.tookOver) what.append(" ").append(tr("This folder has taken it over."));
        out.line(what);
    }
    return report.incomplete ? 1 : 0;
}

// The line is joined before it is written, so it reaches the stream in one piece. It goes to
// standard error, unlike the summary of publishOnce().
void watchLine(const std::string& line) {
    std::cerr << ("merlanto publish: " + line + "\n");
}

// This thread does the watching while a second one waits for the end signals and turns the first
// to arrive into a stop request. The status is the one watchAndPublish() returns, whichever way
// the watching ended.
int publishWatching(const PublishSettings& settings) {
    // Blocked before any other thread exists, so only the waiting thread below takes them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // A thread inherits the mask of the one that starts it, so the waiter has both signals blocked
    // too. Blocked, a signal stays pending until sigtimedwait() takes it; unblocked, its default
    // action would end the process in the middle of a publication.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    watchLine(filled(tr("watching the shop in {1} (pid {2})"),
                     {std::filesystem::current_path().string(), std::to_string(::getpid())}));
    // Apart from the stop token the jthread brings with it: this one ends the watching, the
    // thread's own ends the waiting.
    std::stop_source stopping;
    int endedBy = 0;
    // Declared after everything it captures by reference, so it is destroyed first: its destructor
    // asks it to stop and joins it, also when watchAndPublish() throws.
    const std::jthread waiter([&](const std::stop_token& stop) {
        // A fifth of a second. With no time limit the thread would stay in the wait after the
        // watching had ended by itself, and the join would hang until a signal came.
        const timespec slice{0, 200'000'000};
        while (!stop.stop_requested()) {
            // Gives -1 when the slice runs out, and the loop then looks at its stop token again.
            const int signal = ::sigtimedwait(&endSignals, nullptr, &slice);
            if (signal > 0) {
                // Set before the stop is requested, so whoever sees the stop also finds the
                // signal's number here.
                endedBy = signal;
                stopping.request_stop();
                return;
            }
        }
    });
    // Notices are written for every report handed over, but a publication gets its line only when
    // something was sent, so a shop that is up to date adds none.
    const WatchLog log{[](const PublishReport& report) {
                           for (const std::string& notice : report.notices)
                               watchLine(notice);
                           if (!report.upToDate) {
                               watchLine(filled(tr("published the shop {1}: {2}"),
                                                {report.shop, publicationText(report)}));
                           }
                       },
                       watchLine, [](const RuntimeError& error) { return failureText(error); }};
    const int status = watchAndPublish(settings, stopping.get_token(), log);
    // Still 0 when the watching ended without a signal; then no reason is given here.
    if (endedBy != 0)
        watchLine(endedBy == SIGINT ? tr("stopped on SIGINT") : tr("stopped on SIGTERM"));
    return status;
}

// The options are declared now and read only when the returned function runs. It captures their
// handles by copy, as it outlives this call.
SubcommandRun definePublish(CommandOptions& options) {
    const OptionValue shop = options.value(
        "--shop", "NAME",
        toTranslate(
            "the shop's name in the chain (needed the first time; then the folder's merlanto.shop "
            "keeps it)"));
    const OptionValue database =
        options.value("--database", "URL",
                      toTranslate("the chain's database, as libpq takes it (default: the "
                                  "PGDATABASE, PGHOST... settings); "
                                  "never with a password, which goes in ~/.pgpass"));
    const FlagValue takeOver = options.flag(
        "--take-over",
        toTranslate("publish the shop from this folder although another folder published it"));
    const FlagValue watch = options.flag(
        "--watch",
        toTranslate("keep publishing whenever the shop changes, until SIGINT or SIGTERM"));
    return [=](CommandOutput& out) {
        PublishSettings settings;
        // An option left out and one given as an empty text are the same from here on.
        settings.shopName = shop.get().value_or("");
        settings.address = database.get().value_or("");
        settings.takeOver = takeOver.given();
        // Both ways of publishing run inside tellingChainFailures(), and what it returns is the
        // command's status.
        return tellingChainFailures(out, [&] {
            return watch.given() ? publishWatching(settings) : publishOnce(settings, out);
        });
    };
}

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; this declaration makes it
// visible to other units.
extern const Subcommand publishSubcommand;
constexpr Subcommand publishSubcommand{
    "publish",
    toTranslate("bring the shop into the chain's PostgreSQL database, once or whenever it changes"),
    toTranslate("  merlanto publish --shop Centro --database postgresql:///merlanto"),
    toTranslate(
        "  merlanto publish --shop Centro --database postgresql:///merlanto\n"
        "  merlanto publish                     again: the folder remembers its shop\n"
        "  merlanto publish --watch             whenever the shop changes, until stopped\n"
        "  merlanto publish --shop Centro --take-over   from this folder instead of the old one"),
    definePublish};

}  // namespace merlanto
