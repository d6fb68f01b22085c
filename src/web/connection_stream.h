// One customer's connection as the HTTP library reads and writes it, with the limits that keep
// a slow or hostile client from holding the server: a request's head must arrive whole within
// its deadline and within a bounded number of bytes, and an answer must be taken within its
// own. It also keeps what the log says of a request: its first line and the answer's status.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace merlanto {

struct Peer {
    std::string address;
    int port = 0;
};

class ConnectionStream final : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    ConnectionStream(int socket, Peer peer, std::size_t longestHead,
                     std::chrono::milliseconds answerTimeout);

    // A new request begins: its head must arrive by `deadline`.
    void beginRequest(Clock::time_point deadline);
    // Bytes of a next request already read (a client that sends its requests back to back).
    bool hasBufferedBytes() const { return next_ < end_; }
    // Whether any byte of this request arrived.
    bool requestStarted() const { return headBytes_ > 0; }
    // Whether the request's deadline passed before its head was read whole. Nothing is written
    // to such a client.
    bool timedOut() const { return timedOut_; }
    // The request's first line as it came (up to 200 bytes), for the log.
    const std::string& requestLine() const { return requestLine_; }
    // Sends what write() kept; false when the client does not take it in time. An answer goes
    // out in one call, head and body together.
    bool flush();
    // The status of the answer written to this request, 0 before one is written.
    int answerStatus() const { return status_; }
    const Peer& peer() const { return peer_; }

    // Whether bytes can be read before the deadline.
    bool readableInTime() const;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

  private:
    // Milliseconds left until the deadline, at least 0.
    static int millisecondsUntil(Clock::time_point deadline);
    void noteRead(const char* bytes, std::size_t count);
    void noteWrite(const char* bytes, std::size_t count);
    bool sendAll(std::string_view first, std::string_view second);

    int socket_;
    Peer peer_;
    std::size_t longestHead_;
    std::chrono::milliseconds answerTimeout_;
    Clock::time_point readDeadline_{};
    Clock::time_point writeDeadline_{};
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::size_t headBytes_ = 0;
    bool headCut_ = false;
    bool timedOut_ = false;
    std::string requestLine_;
    bool requestLineDone_ = false;
    std::string statusLine_;
    int status_ = 0;
    std::string unsent_;
};

}  // namespace merlanto
