// The customers' catalogue on the network: a read-only HTTP server of the shop's movies and
// games. It owns everything it uses: the listening socket, a fixed set of worker threads that
// each serve one connection at a time, a bounded queue of connections waiting for a worker, and
// a refresher that reads a record file again when it changed. The threads share nothing that
// changes but that queue (under its lock) and the current catalogue snapshot, which is
// immutable and swapped whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "reading/catalogue_source.h"
#include "web/catalogue_pages.h"

namespace merlanto {

struct ServeSettings {
    std::string host = "127.0.0.1";
    std::string port = "8080";  // "0": any free port (address() tells which)
    // Connections served at once, and accepted ones that may wait for a worker; one client
    // address may hold at most perClient of them. Beyond, a connection gets 503 at once.
    std::size_t workers = 128;
    std::size_t waiting = 128;
    std::size_t perClient = 64;
    std::size_t requestsPerConnection = 1000;
    // A request's head (line and headers) must arrive within requestTimeout and within
    // longestHead bytes; an answer must be taken within answerTimeout; a connection idle for
    // idleTimeout is closed.
    std::chrono::milliseconds requestTimeout{10'000};
    std::chrono::milliseconds answerTimeout{10'000};
    std::chrono::milliseconds idleTimeout{5'000};
    std::size_t longestHead = 16 * 1024;
    // How often the record files' stamps are looked at: a rental at a counter shows within this
    // and the time to read the file again.
    std::chrono::milliseconds refreshEvery{250};
    PageSettings pages;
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
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // "127.0.0.1:8080", "[::1]:8080": the address bound.
    std::string address() const;

    // Serves until stop(). Then it accepts nothing more, finishes the requests in flight, closes
    // every connection and returns true once all its threads have ended. False when it had to
    // end for a failure of its own (the log says which).
    bool run();
    // From any thread, any number of times.
    void stop();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace merlanto
