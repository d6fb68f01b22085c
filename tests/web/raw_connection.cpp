/*
 * Talks to a server over a plain TCP socket and cuts what arrives into answers. Everything
 * received goes first into pending_, which readSome fills and the other reading methods take from,
 * so bytes that belong to a later answer wait there for the next call. Deadlines are fixed once at
 * the start of a call, so many small arrivals cannot stretch them. The free functions at the end
 * take an answer apart as text and need no connection.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace merlanto::test {

RawConnection::RawConnection(int port, const std::string& from)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The port stays 0, so the system picks one. Binding before connecting is what makes the
    // server see the chosen address as the client's.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &source.sin_addr) != 1 ||
        ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
        throw std::runtime_error("cannot connect from " + from);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
}

void RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the bytes, hence the loop. The server may refuse a long
        // request and close before it has all arrived; MSG_NOSIGNAL turns that into an error here,
        // where SIGPIPE would end the whole test process.
        const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;  // the server closed: what follows shows it
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// True means only that the connection is not known to be closed: it is also the result when the
// time passed with nothing read. Callers must therefore look at the clock themselves.
bool RawConnection::readSome(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd readable{socket_.get(), POLLIN, 0};
    // A deadline already passed gives a negative number, which poll would take as waiting without
    // end, so it is raised to 0.
    if (::poll(&readable, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return true;
    char buffer[16384];
    const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
    // 0 is an orderly close and a negative result an error such as a reset; both count as closed.
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

std::string RawConnection::readAnswer(std::chrono::milliseconds timeout) {
    return readUpTo(false, timeout);
}

std::string RawConnection::readHead(std::chrono::milliseconds timeout) {
    return readUpTo(true, timeout);
}

// Looks at what is already there before it reads, so a second answer that arrived with the first
// is returned at once. It takes exactly one answer and leaves the rest.
std::string RawConnection::readUpTo(bool headOnly, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t headEnd = pending_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = pending_.substr(0, headEnd + 4);
            const std::string length = headerOf(head, "Content-Length");
            // A 304 and the 1xx answers have no body, whatever length they state. Waiting for one
            // would use up the timeout or swallow the start of the next answer.
            const bool noBody = headOnly || statusOf(head) == 304 || head.starts_with("HTTP/1.1 1");
            // A head of 100 bytes, blank line included, with a Content-Length of 2 makes 102.
            // Without that header the answer ends with its head.
            const std::size_t whole =
                headEnd + 4 + (length.empty() || noBody ? 0 : std::stoul(length));
            if (pending_.size() >= whole) {
                std::string answer = pending_.substr(0, whole);
                pending_.erase(0, whole);
                return answer;
            }
        }
        // What has come so far is handed over, even half a head, and pending_ is emptied.
        if (std::chrono::steady_clock::now() >= until || !readSome(until)) {
            return std::exchange(pending_, std::string());
        }
    }
}

bool RawConnection::readUntilClosed(std::string& got, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (!readSome(until)) {
            // A close hands the bytes over for good. After a timeout they are only copied, and
            // stay in pending_ for the next read.
            got = std::exchange(pending_, std::string());
            return true;
        }
    }
    got = pending_;
    return false;
}

bool waitUntilRefused(int port, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        try {
            const RawConnection probe(port);
        } catch (const std::runtime_error&) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int statusOf(const std::string& answer) {
    // Nine characters of version and blank and three digits make the 12 needed; any other start
    // gives 0.
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// Goes from line end to line end, starting after the status line, and stops at the blank line, so
// text in the body is not taken for a header. Names match in any case, and the first match counts.
std::string headerOf(const std::string& answer, const std::string& name) {
    std::size_t from = answer.find("\r\n");
    while (from != std::string::npos && from + 2 < answer.size()) {
        const std::size_t end = answer.find("\r\n", from + 2);
        if (end == std::string::npos || end == from + 2) break;
        const std::string line = answer.substr(from + 2, end - from - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string key = line.substr(0, colon);
            std::string wanted = name;
            auto lower = [](std::string& text) {
                // The char goes in as unsigned because tolower is undefined for negative values.
                std::transform(text.begin(), text.end(), text.begin(),
                               [](unsigned char c) { return std::tolower(c); });
            };
            lower(key);
            lower(wanted);
            if (key == wanted) {
                std::size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ')
                    ++value;
                return line.substr(value);
            }
        }
        from = end;
    }
    return {};
}

std::string bodyOf(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : answer.substr(headEnd + 4);
}

}  // namespace merlanto::test
