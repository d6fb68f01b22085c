/*
 * Carries one connection's bytes between its socket and the HTTP library, under a deadline for
 * reading a request, another for sending its answer, and a byte limit on what is read.
 * beginRequest must come before each request: it sets the read deadline and clears the notes of
 * the request before. Reads pass through a buffer and keep the request line on the way; writes
 * pick out the status, both for the server's log. Small writes gather until a large one or flush
 * sends them, so each answer must end with a flush.
 */
#include "web/connection_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace merlanto {

namespace {

constexpr std::size_t longestLoggedLine = 200;
// A write at least this long is sent at once, with what was kept before it.
constexpr std::size_t directWrite = 4096;

}  // namespace

ConnectionStream::ConnectionStream(int socket, Peer peer, std::size_t longestHead,
                                   std::chrono::milliseconds answerTimeout)
    : socket_(socket),
      peer_(std::move(peer)),
      longestHead_(longestHead),
      answerTimeout_(answerTimeout) {}

// The read buffer is left alone: bytes received beyond the last request are the start of this one.
void ConnectionStream::beginRequest(Clock::time_point deadline) {
    readDeadline_ = deadline;
    // Zero means no answer has begun; the first write sets the real deadline.
    writeDeadline_ = {};
    headBytes_ = 0;
    headCut_ = false;
    timedOut_ = false;
    requestLine_.clear();
    requestLineDone_ = false;
    statusLine_.clear();
    status_ = 0;
}

// Rounded up, so 0.4 ms left waits 1 ms rather than none. A deadline already past gives 0, since
// poll takes a negative time as forever.
int ConnectionStream::millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool ConnectionStream::is_readable() const {
    return hasBufferedBytes() || readableInTime();
}

// The time left is worked out anew after a signal, so interruptions do not lengthen the wait. A
// hang-up counts as readable, and recv then reports it.
bool ConnectionStream::readableInTime() const {
    pollfd wanted{socket_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, millisecondsUntil(readDeadline_));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool ConnectionStream::is_writable() const {
    pollfd wanted{socket_, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, millisecondsUntil(writeDeadline_));
        if (ready > 0) return (wanted.revents & (POLLERR | POLLHUP)) == 0;
        if (ready == 0 || errno != EINTR) return false;
    }
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (size == 0) return 0;
    // A head longer than the bound is cut there. The line the library is reading then ends, so
    // it still answers (414 for a request line, 400 for the headers), and every later read fails.
    if (headBytes_ >= longestHead_) {
        if (headCut_) return -1;
        headCut_ = true;
        *ptr = '\n';
        return 1;
    }
    if (!hasBufferedBytes()) {
        if (!readableInTime()) {
            // From here write refuses too, so no answer goes out to a request that did not come
            // whole.
            timedOut_ = true;
            return -1;
        }
        ssize_t got = 0;
        do {
            got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (got < 0 && errno == EINTR);
        // Zero is the client's orderly close, passed on as the end of the stream.
        if (got <= 0) return got;
        next_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
    // None of the three can be 0 here, so a count of 0 is not mistaken for a close. With a limit
    // of 16384 and 16380 already read, 10 buffered bytes yield 4, and the next read meets the cut.
    const std::size_t count = std::min({size, end_ - next_, longestHead_ - headBytes_});
    std::memcpy(ptr, buffer_.data() + next_, count);
    noteRead(buffer_.data() + next_, count);
    next_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (timedOut_) return -1;
    // Set once per answer, so a client that takes it slowly gains no time with each write.
    if (writeDeadline_ == Clock::time_point{}) writeDeadline_ = Clock::now() + answerTimeout_;
    noteWrite(ptr, size);
    // A small write (a head) waits for what follows; a large one (a body) goes at once with it,
    // in one call and without being copied.
    if (size < directWrite) {
        // Reported as written though still unsent; a failure shows at a later large write or
        // flush.
        unsent_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    const bool sent = sendAll(unsent_, {ptr, size});
    unsent_.clear();
    return sent ? static_cast<ssize_t>(size) : -1;
}

bool ConnectionStream::flush() {
    const bool sent = sendAll(unsent_, {});
    unsent_.clear();
    return sent;
}

// Sends both pieces in order, going on after partial sends: with 300 and 5000 bytes, a send of
// 1000 uses up the first and leaves 4300 of the second. The socket is not waited on in sendmsg but
// in is_writable, which keeps to the write deadline.
bool ConnectionStream::sendAll(std::string_view first, std::string_view second) {
    while (!first.empty() || !second.empty()) {
        iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                          {const_cast<char*>(second.data()), second.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const ssize_t sent = ::sendmsg(socket_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            auto done = static_cast<std::size_t>(sent);
            const std::size_t fromFirst = std::min(done, first.size());
            first.remove_prefix(fromFirst);
            second.remove_prefix(done - fromFirst);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!is_writable()) return false;
        } else {
            return false;
        }
    }
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = peer_.address;
    port = peer_.port;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip.clear();
    port = 0;
}

void ConnectionStream::noteRead(const char* bytes, std::size_t count) {
    // Counts bytes handed to the library, not those received, so read-ahead counts towards the
    // request it belongs to.
    headBytes_ += count;
    for (std::size_t i = 0; i < count && !requestLineDone_; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            requestLineDone_ = true;
        } else if (requestLine_.size() < longestLoggedLine) {
            requestLine_ += bytes[i];
        }
    }
}

// The answer's first line is "HTTP/1.1 404 Not Found": its status is read from there.
void ConnectionStream::noteWrite(const char* bytes, std::size_t count) {
    if (status_ != 0) return;
    // Keeps at most 16 bytes, gathered over several writes if need be. "HTTP/1.1 404" has its
    // blank at 8, so 12 bytes are enough; after "HTTP/1.1 4" it waits for more.
    statusLine_.append(
        bytes, std::min<std::size_t>(count, 16 - std::min<std::size_t>(16, statusLine_.size())));
    const std::size_t blank = statusLine_.find(' ');
    if (blank == std::string::npos || statusLine_.size() < blank + 4) return;
    int status = 0;
    for (std::size_t i = blank + 1; i < blank + 4; ++i) {
        if (statusLine_[i] < '0' || statusLine_[i] > '9') return;
        status = status * 10 + (statusLine_[i] - '0');
    }
    status_ = status;
}

}  // namespace merlanto
