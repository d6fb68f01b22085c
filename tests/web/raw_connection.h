// A client connection to a loopback port at the level of bytes, for what a well-behaved HTTP
// client never does: a request sent in pieces, late, pipelined, too long or never finished.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_descriptor.h"

namespace merlanto::test {

class RawConnection {
  public:
    // From `from`, a loopback address of this machine (127.0.0.1 to 127.255.255.254).
    explicit RawConnection(int port, const std::string& from = "127.0.0.1");

    void send(std::string_view bytes);
    // One whole answer (head and the body its Content-Length gives), or what came before the
    // connection closed or the timeout passed.
    std::string readAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The answer to a HEAD request: its head only, whatever its Content-Length says.
    std::string readHead(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything until the server closes the connection; "" and false when it did not close
    // within the timeout.
    bool readUntilClosed(std::string& got,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    std::string readUpTo(bool headOnly, std::chrono::milliseconds timeout);
    // Reads what is there within the time left; false when the connection closed.
    bool readSome(std::chrono::steady_clock::time_point until);

    FileDescriptor socket_;
    std::string pending_;
};

// Waits until the port refuses a connection (a server that stops closes its listening socket
// first); false when it still accepts after the timeout.
bool waitUntilRefused(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The status of an answer's first line ("HTTP/1.1 404 Not Found" is 404), 0 for none.
int statusOf(const std::string& answer);
// The value of a header of an answer, or "".
std::string headerOf(const std::string& answer, const std::string& name);
std::string bodyOf(const std::string& answer);

}  // namespace merlanto::test
