// The one thread that holds the customers' connections: it accepts them, reads their requests'
// heads as the bytes come (however slowly), hands each whole head to the answer workers, and
// writes each answer back as fast as the client takes it, all without blocking on any client.
// A slow or silent client costs its socket and its deadline, never a worker. The limits that
// keep a hostile client from holding the server are kept here: connections at once (in all and
// from one address), the bytes and the time a head may take, the time an answer may wait to be
// taken, and how long a connection may stay idle.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "store/file_descriptor.h"
#include "web/answer_workers.h"
#include "web/catalogue_answers.h"
#include "web/catalogue_pages.h"
#include "web/listening_socket.h"
#include "web/refusal_log.h"

namespace merlanto {

struct LoopLimits {
    // Connections held at once, and from one client address; beyond, a connection gets 503 at
    // once. A connection costs a socket, whatever its client does.
    std::size_t connections = 1024;
    std::size_t perClient = 64;
    std::size_t requestsPerConnection = 1000;
    // A request's head (line and headers) must arrive within requestTimeout of its first byte
    // and within longestHead bytes; an answer must be taken within answerTimeout; a connection
    // idle for idleTimeout is closed.
    std::chrono::milliseconds requestTimeout{10'000};
    std::chrono::milliseconds answerTimeout{10'000};
    std::chrono::milliseconds idleTimeout{5'000};
    std::size_t longestHead = std::size_t{16} * 1024;
    std::size_t longestTarget = LONGEST_TARGET;
};

class ConnectionLoop {
  public:
    using Log = std::function<void(const std::string&)>;

    // The loop takes the listening socket: it closes it when it stops, so that a client who
    // connects then is refused by the system at once. `stopEvent` is readable once the loop
    // must stop.
    ConnectionLoop(const LoopLimits& limits, const PageSettings& pages, FileDescriptor& listener,
                   int stopEvent, AnswerWorkers& workers, Log log);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // Until the stop event: then it accepts nothing more, closes the idle connections, finishes
    // the requests begun and the answers being sent, and returns true once no connection is
    // left. False when it had to end for a failure of its own (the log says which).
    bool run();

  private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void acceptConnections(Clock::time_point now);
    void refuseBusy(FileDescriptor socket, const Peer& peer, Clock::time_point now);
    void beginStop();
    void readFrom(Connection& connection, Clock::time_point now);
    void useInput(Connection& connection, Clock::time_point now);
    void refuse(Connection& connection, int status, Clock::time_point now);
    void deliver(AnsweredJob answered, Clock::time_point now);
    void writeTo(Connection& connection, Clock::time_point now);
    void expire(Clock::time_point now);
    void becomeIdle(Connection& connection, Clock::time_point now);
    void watch(Connection& connection, std::uint32_t events);
    void setDeadline(Connection& connection, Clock::time_point deadline);
    void close(std::uint64_t id);
    int waitMilliseconds(Clock::time_point now) const;

    const LoopLimits limits_;
    const PageSettings& pages_;
    FileDescriptor& listener_;
    const int stopEvent_;
    AnswerWorkers& workers_;
    const Log log_;
    RefusalLog refusals_;
    FileDescriptor epoll_;

    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, std::size_t> connectionsOf_;  // by client address
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
    std::uint64_t nextId_;
    bool stopping_ = false;
    bool listening_ = true;
    // Out of file descriptors: accepting waits until then.
    Clock::time_point acceptAgainAt_{};
    Clock::time_point flushedAt_{};
};

}  // namespace merlanto
