// The customers' catalogue on the network: a read-only HTTP server of a catalogue source's
// movies and games. It owns everything it uses: the listening socket, the thread that holds the
// connections (connection_loop.h), a few worker threads that work out the answers
// (answer_workers.h), and a refresher that asks the source now and then whether the catalogue
// changed. The threads share nothing that changes but the workers' queues (under their lock),
// the source's current view, which is immutable and swapped whole, and the first pages built
// for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "reading/catalogue_source.h"
#include "store/file_descriptor.h"
#include "web/answer_workers.h"
#include "web/catalogue_answers.h"
#include "web/catalogue_pages.h"
#include "web/connection_loop.h"

namespace merlanto {

struct ServeSettings {
    std::string host = "127.0.0.1";
    std::string port = "8080";  // "0": any free port (address() tells which)
    // Threads that work out answers: they never wait for a client, so about one per core.
    std::size_t workers = defaultWorkers();
    // Connections at once, and the bytes and times a request may take (connection_loop.h).
    LoopLimits limits;
    // How often the source is asked whether the catalogue changed: a rental at a counter shows
    // within this and the time to read the change.
    std::chrono::milliseconds refreshEvery{250};
    PageSettings pages;

    static std::size_t defaultWorkers();
};

// The address cannot be listened on (in use, not this machine's, no such name).
struct ServeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CatalogueServer {
  public:
    // One line for the log, without its line end; called from any of the server's threads, one
    // call at a time.
    using Log = std::function<void(const std::string&)>;
    // How a file failure reads in the log.
    using DescribeFailure = std::function<std::string(int number, const std::string& place)>;

    // Serves the catalogue of `source`, which must outlive the server, and binds the address
    // (ServeError).
    CatalogueServer(ServeSettings settings, CatalogueSource& source, Log log,
                    DescribeFailure describeFailure);
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // "127.0.0.1:8080", "[::1]:8080": the address bound.
    const std::string& address() const { return address_; }

    // Serves until stop(). Then it accepts nothing more, finishes the requests begun, closes
    // every connection and returns true once all its threads have ended. False when it had to
    // end for a failure of its own (the log says which).
    bool run();
    // From any thread, any number of times.
    void stop();

  private:
    // On a worker: the answer to one request, as bytes to send.
    AnsweredJob answer(const AnswerJob& job);
    void refreshCatalogue(const std::stop_token& stop);
    std::shared_ptr<const FirstPages> currentFirstPages() const;
    void log(const std::string& line);

    const ServeSettings settings_;
    CatalogueSource& source_;
    const Log logLine_;
    const DescribeFailure describeFailure_;
    const AnswerSettings answerSettings_;
    FileDescriptor listener_;
    FileDescriptor stopEvent_;
    const std::string address_;

    std::mutex logMutex_;
    mutable std::mutex firstPagesMutex_;
    std::shared_ptr<const FirstPages> firstPages_;
};

}  // namespace merlanto
