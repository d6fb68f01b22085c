/*
 * Holds all client connections on one thread with epoll, non-blocking sockets and a sorted set of
 * deadlines. Bytes read gather in a connection's input until a whole head is there; the head
 * becomes a job for the workers, and the finished answer comes back through their done event to be
 * sent. A connection then returns to reading or lingers briefly before it closes. Connections are
 * known by id, and close() destroys them, so a method that may have closed one must not touch it
 * afterwards. Once a stop begins, the loop runs on until no connection is left.
 */
#include "web/connection_loop.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "store/cp437_text.h"
#include "web/http_answer.h"

namespace merlanto {

namespace {

// The epoll tags of what is not a connection; connections count from firstConnection.
constexpr std::uint64_t listenerTag = 0;
constexpr std::uint64_t stopTag = 1;
constexpr std::uint64_t doneTag = 2;
// Ids count up from here and are not used again, so an event or answer for a connection already
// closed finds nothing instead of a newer client.
constexpr std::uint64_t firstConnection = 16;

// Accepted at one wake-up at most, so the connections already held are served meanwhile.
constexpr int acceptsAtOnce = 64;
// How long accepting waits when the process is out of file descriptors.
constexpr std::chrono::milliseconds acceptPause{100};
// After an answer that ends its connection, what the client still sends is read and dropped for
// a while, so that the end of the answer is not lost to a reset.
constexpr std::chrono::milliseconds lingerTime{2'000};
constexpr std::size_t longestLinger = std::size_t{64} * 1024;
// What one recv takes at most. As reading stops once input is longer than longestHead, input can
// exceed that limit by up to one chunk.
constexpr std::size_t readChunk = std::size_t{16} * 1024;

bool isBlankLines(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

// One client's state, touched only by the loop's thread. The phase decides what an event means:
// reading gathers a head, answering waits for a worker with neither watch nor deadline, writing
// sends the output, and closing drops what still comes.
struct ConnectionLoop::Connection {
    enum class Phase { reading, answering, writing, closing };

    std::uint64_t id = 0;
    FileDescriptor socket;
    Peer peer;
    Phase phase = Phase::reading;
    std::uint32_t events = 0;  // what epoll watches for, 0 when it is not watched
    // The default value means no deadline; any other has a matching entry in deadlines_, which
    // setDeadline keeps in step.
    Clock::time_point deadline{};
    std::string input;          // bytes read and not yet used
    // Tells a connection idle between requests, which may be closed quietly, from one with a
    // request under way, which has its own time limit and is logged when that runs out.
    bool requestBegun = false;  // bytes of a request's head came
    std::string requestLine;    // the request's, for the log
    std::string output;         // the answer being sent
    std::size_t sent = 0;
    // Answers sent whole on this connection, held against requestsPerConnection.
    std::size_t served = 0;
    bool closeAfter = false;
    std::size_t lingered = 0;

    std::string from() const { return peer.address + ":" + std::to_string(peer.port); }
};

// Registers the three descriptors that are not clients. Listener, stop event and workers belong to
// the caller and must outlive the loop; a failure to create or fill the epoll set throws.
ConnectionLoop::ConnectionLoop(const LoopLimits& limits, const PageSettings& pages,
                               FileDescriptor& listener, int stopEvent, AnswerWorkers& workers,
                               Log log)
    : limits_(limits),
      pages_(pages),
      listener_(listener),
      stopEvent_(stopEvent),
      workers_(workers),
      log_(std::move(log)),
      refusals_(log_),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      nextId_(firstConnection) {
    if (!epoll_.isOpen()) throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
    // Accepting takes every connection waiting, and must not wait when none is left.
    ::fcntl(listener_.get(), F_SETFL, ::fcntl(listener_.get(), F_GETFL) | O_NONBLOCK);
    auto add = [&](int fd, std::uint64_t tag) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = tag;
        if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) != 0) {
            throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
        }
    };
    add(listener_.get(), listenerTag);
    add(stopEvent_, stopTag);
    add(workers_.doneEvent(), doneTag);
}

// Defined here because Connection is complete only in this file, and destroying the map's unique
// pointers needs the whole type.
ConnectionLoop::~ConnectionLoop() = default;

// No events means taking the socket out of epoll altogether. Epoll reports errors and hang-ups
// even for an empty mask, so a client that left while its answer was worked out would otherwise
// wake the loop again and again.
void ConnectionLoop::watch(Connection& connection, std::uint32_t events) {
    if (events == connection.events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = connection.id;
    // From 0 to EPOLLIN adds the socket, from EPOLLIN to EPOLLOUT modifies it, and from either to
    // 0 removes it.
    const int operation = connection.events == 0 ? EPOLL_CTL_ADD
                          : events == 0          ? EPOLL_CTL_DEL
                                                 : EPOLL_CTL_MOD;
    ::epoll_ctl(epoll_.get(), operation, connection.socket.get(), &event);
    connection.events = events;
}

void ConnectionLoop::setDeadline(Connection& connection, Clock::time_point deadline) {
    // The entry is found by its old time and id, so it must be erased before the connection's
    // deadline is overwritten.
    deadlines_.erase({connection.deadline, connection.id});
    connection.deadline = deadline;
    if (deadline != Clock::time_point{}) deadlines_.insert({deadline, connection.id});
}

// Takes the id by value because callers pass connection.id, which dies with the connection. An id
// already gone is ignored. The deadline, the watch and the client's count are undone first, while
// the connection still exists.
void ConnectionLoop::close(std::uint64_t id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    setDeadline(connection, {});
    watch(connection, 0);
    const auto counted = connectionsOf_.find(connection.peer.address);
    // A client's entry goes with its last connection, so the map holds only addresses that are
    // connected now.
    if (counted != connectionsOf_.end() && --counted->second == 0) connectionsOf_.erase(counted);
    connections_.erase(found);
}

int ConnectionLoop::waitMilliseconds(Clock::time_point now) const {
    Clock::time_point until = now + std::chrono::seconds(1);  // the refusal log's counts
    if (!deadlines_.empty()) until = std::min(until, deadlines_.begin()->first);
    if (!listening_ && !stopping_) until = std::min(until, acceptAgainAt_);
    // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
    // deadline. A time already past gives 0, so the wait returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool ConnectionLoop::run() {
    std::array<epoll_event, 256> events{};
    for (;;) {
        if (stopping_ && connections_.empty()) break;
        const int ready = ::epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                       waitMilliseconds(Clock::now()));
        // An interrupted wait is no failure: it counts as no events, and the timed work below is
        // still done.
        if (ready < 0 && errno != EINTR) {
            log_(std::string("cannot wait for the connections: ") + std::strerror(errno));
            return false;
        }
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < std::max(ready, 0); ++i) {
            const std::uint64_t tag = events[static_cast<std::size_t>(i)].data.u64;
            const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (tag == listenerTag) {
                acceptConnections(now);
            } else if (tag == stopTag) {
                if (!stopping_) beginStop();
            } else if (tag == doneTag) {
                for (AnsweredJob& answered : workers_.takeDone())
                    deliver(std::move(answered), now);
            } else if (const auto found = connections_.find(tag); found != connections_.end()) {
                // Looked up anew for each event, since an earlier one in the same batch may have
                // closed this connection.
                Connection& connection = *found->second;
                if (connection.phase == Connection::Phase::writing) {
                    if ((what & (EPOLLERR | EPOLLHUP)) != 0) {
                        close(tag);
                    } else {
                        writeTo(connection, now);
                    }
                } else {
                    readFrom(connection, now);
                }
            }
        }
        if (!listening_ && !stopping_ && now >= acceptAgainAt_) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = listenerTag;
            ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &event);
            listening_ = true;
        }
        // Comes after the events, so a head completed in this wake-up has already cleared its
        // deadline and is not dropped as late.
        expire(now);
        if (now - flushedAt_ >= std::chrono::seconds(1)) {
            refusals_.flush(now);
            flushedAt_ = now;
        }
    }
    refusals_.flush(Clock::now(), true);
    return true;
}

void ConnectionLoop::acceptConnections(Clock::time_point now) {
    // Connections beyond the limit stay in the system's queue. The listener is watched
    // level-triggered, so the next wait reports them again.
    for (int n = 0; n < acceptsAtOnce; ++n) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        FileDescriptor socket(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&address),
                                        &length, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!socket.isOpen()) {
            // The waiting connection keeps the listener readable, so leaving it in epoll would
            // wake the loop without rest. It is taken out, and run() puts it back after the pause.
            if (errno == EMFILE || errno == ENFILE) {
                // The connections held end soon and give their descriptors back.
                log_(std::string("cannot accept a connection: ") + std::strerror(errno));
                ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listener_.get(), nullptr);
                listening_ = false;
                acceptAgainAt_ = now + acceptPause;
            }
            return;
        }
        Peer peer = peerOf(address);
        // Looking up a new address creates a count of 0, which is removed again if the connection
        // is refused. With perClient at 8, the ninth connection of one client is refused and its
        // count stays 8.
        std::size_t& ofClient = connectionsOf_[peer.address];
        if (connections_.size() >= limits_.connections || ofClient >= limits_.perClient) {
            if (ofClient == 0) connectionsOf_.erase(peer.address);
            refuseBusy(std::move(socket), peer, now);
            continue;
        }
        ++ofClient;
        auto connection = std::make_unique<Connection>();
        connection->id = nextId_++;
        connection->socket = std::move(socket);
        connection->peer = std::move(peer);
        Connection& added = *connection;
        connections_.emplace(added.id, std::move(connection));
        watch(added, EPOLLIN);
        becomeIdle(added, now);
    }
}

// The socket never enters connections_ and is owned by this call alone, so no count or deadline
// has to be undone.
void ConnectionLoop::refuseBusy(FileDescriptor socket, const Peer& peer, Clock::time_point now) {
    CatalogueAnswer answer = refusalAnswer(503, "", pages_);
    answer.headers.emplace_back("Retry-After", "1");
    const std::string bytes =
        answerBytes(answer, {.close = true, .date = std::chrono::system_clock::now()});
    // Sent at once or not at all: a busy server waits for no client.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket.get(), SHUT_WR);
    refusals_.refused(peer.address,
                      "refused 503 from " + peer.address + ":" + std::to_string(peer.port) +
                          ": too many connections",
                      now);
}

// Called once, from run(). Connections with a request under way are left to finish: jobs made from
// now on ask for a close, and one whose answer was to keep the connection open is closed by
// useInput when it has nothing more to read.
void ConnectionLoop::beginStop() {
    stopping_ = true;
    if (listening_) ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listener_.get(), nullptr);
    listener_.close();
    listening_ = false;
    // A request whose first bytes came before the stop is answered, though the loop may not
    // have read them yet: what each idle connection holds is read before it is closed.
    std::vector<std::uint64_t> idle;
    // The ids are gathered first because readFrom may close connections, which would break a walk
    // over the map itself.
    for (const auto& [id, connection] : connections_) {
        if (connection->phase == Connection::Phase::reading && !connection->requestBegun) {
            idle.push_back(id);
        }
    }
    const Clock::time_point now = Clock::now();
    for (const std::uint64_t id : idle) {
        const auto found = connections_.find(id);
        if (found == connections_.end()) continue;
        readFrom(*found->second, now);
    }
    for (const std::uint64_t id : idle) {
        const auto found = connections_.find(id);
        if (found != connections_.end() && found->second->phase == Connection::Phase::reading &&
            !found->second->requestBegun) {
            close(id);
        }
    }
}

void ConnectionLoop::becomeIdle(Connection& connection, Clock::time_point now) {
    connection.requestBegun = false;
    setDeadline(connection, now + limits_.idleTimeout);
}

void ConnectionLoop::readFrom(Connection& connection, Clock::time_point now) {
    // Copied before anything can close the connection.
    const std::uint64_t id = connection.id;
    std::array<char, readChunk> buffer{};
    // Never more than a head and a chunk waits in the buffer: what is beyond waits in the
    // system until the head before it has been answered.
    while (connection.input.size() <= limits_.longestHead) {
        const ssize_t got = ::recv(connection.socket.get(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) {
            // The client went, or its connection broke: a head half sent is never answered.
            close(id);
            return;
        }
        // Bytes that come after the last answer are counted and dropped, never put into input, so
        // they cannot be read as a request.
        if (connection.phase == Connection::Phase::closing) {
            connection.lingered += static_cast<std::size_t>(got);
            if (connection.lingered > longestLinger) {
                close(id);
                return;
            }
            continue;
        }
        connection.input.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // Must stay the last step, since useInput may destroy the connection.
    if (connection.phase == Connection::Phase::reading) useInput(connection, now);
}

// Turns gathered bytes into at most one job or refusal; with an incomplete head it leaves them and
// waits for more. Bytes behind the head stay in input until writeTo calls this again after the
// answer.
void ConnectionLoop::useInput(Connection& connection, Clock::time_point now) {
    if (connection.input.empty() || isBlankLines(connection.input)) {
        // Blank lines between requests are no request.
        if (connection.requestBegun) return;
        if (stopping_) close(connection.id);
        return;
    }
    // The time limit starts with the first bytes and is not renewed by later ones, so a head that
    // trickles in does not stretch it.
    if (!connection.requestBegun) {
        connection.requestBegun = true;
        setDeadline(connection, now + limits_.requestTimeout);
    }
    const std::size_t end = headEnd(connection.input);
    if (end == std::string::npos) {
        const std::size_t lineEnd = connection.input.find('\n');
        // No line end yet, and already too long for a request line; the 32 bytes leave room for
        // the method and version around the target. With longestTarget at 2000, the refusal comes
        // from 2033 bytes on.
        if (lineEnd == std::string::npos && connection.input.size() > limits_.longestTarget + 32) {
            connection.requestLine = requestLineOf(connection.input);
            refuse(connection, 414, now);
        } else if (connection.input.size() > limits_.longestHead) {
            connection.requestLine = requestLineOf(connection.input);
            refuse(connection, 400, now);
        }
        return;
    }
    // A head can be whole and still too long, because the last chunk read may carry input past the
    // limit.
    if (end > limits_.longestHead) {
        connection.requestLine = requestLineOf(connection.input);
        refuse(connection, 400, now);
        return;
    }
    const std::string head = connection.input.substr(0, end);
    connection.input.erase(0, end);
    HeadReading reading = readRequestHead(head, limits_.longestTarget);
    // Stored before the check below, because a refusal logs it.
    connection.requestLine = std::move(reading.requestLine);
    if (!reading.request) {
        refuse(connection, reading.refusal, now);
        return;
    }
    AnswerJob job;
    job.connection = connection.id;
    // A body is not read, so its bytes would pass for the next request if the connection stayed
    // open. The limit counts this request too: at 100, the job made with 99 served closes.
    job.close = stopping_ || !reading.request->keepAlive || reading.request->announcesBody ||
                reading.request->header("expect").has_value() ||
                connection.served + 1 >= limits_.requestsPerConnection;
    job.request = std::move(*reading.request);
    connection.phase = Connection::Phase::answering;
    // While a worker has the job, the socket is neither read nor timed. Further requests wait in
    // the system, and a client that left is noticed when the answer is sent.
    watch(connection, 0);
    setDeadline(connection, {});
    workers_.add(std::move(job));
}

// Answers on the loop's own thread, without a worker, and always ends the connection. It may be
// destroyed on return, so callers return at once.
void ConnectionLoop::refuse(Connection& connection, int status, Clock::time_point now) {
    const CatalogueAnswer answer = refusalAnswer(status, "", pages_);
    AnsweredJob refused;
    refused.connection = connection.id;
    refused.status = status;
    refused.close = true;
    refused.bytes = answerBytes(answer, {.close = true, .date = std::chrono::system_clock::now()});
    // The rest of what came is not read as a request.
    connection.input.clear();
    deliver(std::move(refused), now);
}

void ConnectionLoop::deliver(AnsweredJob answered, Clock::time_point now) {
    const auto found = connections_.find(answered.connection);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    if (answered.status >= 400) {
        refusals_.refused(connection.peer.address,
                          "refused " + std::to_string(answered.status) + " from " +
                              connection.from() + ": " + printableUtf8(connection.requestLine),
                          now);
    }
    connection.output = std::move(answered.bytes);
    connection.sent = 0;
    connection.closeAfter = answered.close;
    connection.phase = Connection::Phase::writing;
    // One limit for the whole answer: sending a part of it does not start the time again.
    setDeadline(connection, now + limits_.answerTimeout);
    writeTo(connection, now);
}

// Sends as much as the socket takes, first directly and later whenever epoll reports room; sent
// remembers where to go on. MSG_NOSIGNAL turns a client that left into an error here instead of a
// signal that would end the process.
void ConnectionLoop::writeTo(Connection& connection, Clock::time_point now) {
    while (connection.sent < connection.output.size()) {
        const ssize_t sent =
            ::send(connection.socket.get(), connection.output.data() + connection.sent,
                   connection.output.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            connection.sent += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(connection, EPOLLOUT);
            return;
        } else {
            close(connection.id);
            return;
        }
    }
    // A fresh string rather than clear(), which may keep the buffer, so idle connections do not
    // hold on to the memory of their last answer.
    connection.output = std::string();
    ++connection.served;
    if (connection.closeAfter) {
        ::shutdown(connection.socket.get(), SHUT_WR);
        // Nothing more came: the connection can close at once without losing the answer.
        char next = 0;
        // Closing a TCP socket with unread bytes can send a reset that discards the answer on its
        // way. Only an open connection with nothing to read closes here; otherwise it lingers.
        if (connection.input.empty() &&
            ::recv(connection.socket.get(), &next, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
            (errno == EAGAIN || errno == EWOULDBLOCK)) {
            close(connection.id);
            return;
        }
        connection.phase = Connection::Phase::closing;
        connection.input.clear();
        watch(connection, EPOLLIN);
        setDeadline(connection, now + lingerTime);
        return;
    }
    connection.phase = Connection::Phase::reading;
    watch(connection, EPOLLIN);
    // Before useInput, which may replace the idle deadline with a request's or close the
    // connection. The calls do not nest further than one refusal, since that one ends in
    // closeAfter.
    becomeIdle(connection, now);
    // A request sent right behind the one answered is read now.
    useInput(connection, now);
}

// The set is sorted by time, so the walk stops at the first deadline still ahead. close() removes
// the entry it handles, which is what moves the loop on.
void ConnectionLoop::expire(Clock::time_point now) {
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const std::uint64_t id = deadlines_.begin()->second;
        const auto found = connections_.find(id);
        if (found == connections_.end()) {
            deadlines_.erase(deadlines_.begin());
            continue;
        }
        Connection& connection = *found->second;
        // Only a request begun and not finished is logged; idle, writing and lingering connections
        // end without a word.
        if (connection.phase == Connection::Phase::reading && connection.requestBegun) {
            refusals_.refused(connection.peer.address,
                              "dropped from " + connection.from() +
                                  ": the request did not come whole in time: " +
                                  printableUtf8(requestLineOf(connection.input)),
                              now);
        }
        close(id);
    }
}

}  // namespace merlanto
