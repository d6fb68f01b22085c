/*
 * Answers HTTP requests for the catalogue with three kinds of thread. The constructor binds the
 * address and builds the first pages; run() keeps its calling thread in the connection loop, which
 * passes requests to workers that call answer(), while a refresher polls the source and swaps in
 * new first pages. Two mutexes guard what is shared here: the pointer to the first pages and the
 * log. stop() only signals an event descriptor that the loop watches.
 */
#include "web/catalogue_server.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <thread>

#include "base/program_end.h"
#include "reading/catalogue.h"
#include "store/cp437_text.h"
#include "web/connection_loop.h"
#include "web/http_answer.h"
#include "web/listening_socket.h"

namespace merlanto {

namespace {

// Drawn once per server object. Two draws make 64 bits, and the zero padding gives 16 hexadecimal
// digits whatever the value: 255 becomes 00000000000000ff.
std::string randomTagPrefix() {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::size_t ServeSettings::defaultWorkers() {
    // One processor still gives 2 workers, 8 give 8, and 64 give 16.
    return std::clamp<std::size_t>(usableProcessors(), 2, 16);
}

// Members are set up in the order the class declares them: the parameter settings is moved from
// first, so the rest read settings_, and the address is asked of the listener already bound.
CatalogueServer::CatalogueServer(ServeSettings settings, CatalogueSource& source, Log log,
                                 DescribeFailure describeFailure)
    : settings_(std::move(settings)),
      source_(source),
      logLine_(std::move(log)),
      describeFailure_(std::move(describeFailure)),
      answerSettings_{settings_.pages, randomTagPrefix()},
      listener_(listenOn(settings_.host, settings_.port)),
      stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      address_(boundAddress(listener_.get())),
      firstPages_(
          std::make_shared<const FirstPages>(firstPagesOf(source_.current(), settings_.pages))) {
    if (!stopEvent_.isOpen()) throw ServeError(std::string("eventfd: ") + std::strerror(errno));
}

void CatalogueServer::log(const std::string& line) {
    const std::lock_guard<std::mutex> lock(logMutex_);
    logLine_(line);
}

// The caller gets its own share of the pages, so a swap during an answer cannot free them under
// it.
std::shared_ptr<const FirstPages> CatalogueServer::currentFirstPages() const {
    const std::lock_guard<std::mutex> lock(firstPagesMutex_);
    return firstPages_;
}

AnsweredJob CatalogueServer::answer(const AnswerJob& job) {
    const HttpRequest& request = job.request;
    const bool readOnly = request.method == "GET" || request.method == "HEAD";
    CatalogueAnswer answer;
    try {
        // Expect is looked at first: a GET with both an Expect header and a body gets 417, not
        // 400.
        if (readOnly && request.header("expect")) {
            // Nothing the catalogue answers waits for a body.
            answer = refusalAnswer(417, request.path, settings_.pages);
        } else if (readOnly && request.announcesBody) {
            // A catalogue request carries no body; this one's is never read.
            answer = refusalAnswer(400, request.path, settings_.pages);
        } else {
            const std::shared_ptr<const CatalogueView> view = source_.current();
            const std::shared_ptr<const FirstPages> pages = currentFirstPages();
            const CatalogueRequest asked{request.method, request.path, request.target,
                                         &request.parameters,
                                         request.header("if-none-match").value_or("")};
            answer = answerCatalogue(*view, asked, answerSettings_, pages.get());
        }
    } catch (const RuntimeError& error) {
        log("failed to answer " + printableUtf8(request.target) + ": " +
            describeFailure_(error.number, error.place));
        answer = refusalAnswer(500, request.path, settings_.pages);
    } catch (const std::exception& error) {
        log("failed to answer " + printableUtf8(request.target) + ": " + error.what());
        answer = refusalAnswer(500, request.path, settings_.pages);
    }
    AnsweredJob answered;
    answered.connection = job.connection;
    answered.status = answer.status;
    answered.close = job.close;
    answered.bytes = answerBytes(answer, {.headOnly = request.method == "HEAD",
                                          .close = job.close,
                                          .minorVersion = request.minorVersion,
                                          .date = std::chrono::system_clock::now()});
    return answered;
}

void CatalogueServer::refreshCatalogue(const std::stop_token& stop) {
    std::mutex sleeping;
    std::condition_variable_any woken;
    std::string lastFailure;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sleeping);
            // Nobody notifies this condition and its predicate stays false, so the wait ends only
            // when the interval is over or at once when a stop is requested.
            woken.wait_for(lock, stop, settings_.refreshEvery, [] { return false; });
            if (stop.stop_requested()) return;
        }
        std::string failure;
        try {
            if (source_.refresh()) {
                // Built before the lock is taken, so workers wait for a pointer swap and not for
                // the pages.
                auto pages = std::make_shared<const FirstPages>(
                    firstPagesOf(source_.current(), settings_.pages));
                const std::lock_guard<std::mutex> lock(firstPagesMutex_);
                firstPages_ = std::move(pages);
            }
        } catch (const RuntimeError& error) {
            failure = describeFailure_(error.number, error.place);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // The catalogue stays as it was read last; said once, not at every look.
        if (failure.empty() && !lastFailure.empty()) {
            log("the catalogue reads the shop's files again");
        } else if (!failure.empty() && failure != lastFailure) {
            log(failure + "; the catalogue stays as it was");
        }
        // Success stores an empty text, which arms the message again: looks that end in A, A, B
        // and success log A, B and the recovery.
        lastFailure = failure;
    }
}

bool CatalogueServer::run() {
    // Ended in the reverse order: the loop (once no connection is left), the refresher, and
    // the workers (which then hold no job).
    AnswerWorkers workers(settings_.workers, [this](const AnswerJob& job) { return answer(job); });
    const std::jthread refresher([this](const std::stop_token& stop) { refreshCatalogue(stop); });
    ConnectionLoop loop(settings_.limits, settings_.pages, listener_, stopEvent_.get(), workers,
                        [this](const std::string& line) { log(line); });
    return loop.run();
}

void CatalogueServer::stop() {
    const std::uint64_t one = 1;
    // The event stays readable once written, so a stop() that comes before run() is still seen. If
    // its counter were full, the write would fail without blocking.
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_.get(), &one, sizeof one);
}

}  // namespace merlanto
