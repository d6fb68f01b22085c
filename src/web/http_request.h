// A request's head as a client sends it over HTTP/1.0 or 1.1, read by the rules a server must
// keep (RFC 9112): the request line, the header fields, and what they ask of the connection. The
// catalogue takes no body, so a head that announces one is read and then refused. Pure: bytes in,
// a request or the status of its refusal out.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merlanto {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: the path and the query, which name the answer
    std::string path;    // percent-decoded
    std::multimap<std::string, std::string> parameters;  // of the query, decoded
    int minorVersion = 1;                                // HTTP/1.0 or HTTP/1.1
    // Header fields, their names in lower case, in the order sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // The client wants the connection kept for another request.
    bool keepAlive = true;
    // The head announces a body (Content-Length above 0, or Transfer-Encoding): it is never
    // read, so the connection cannot go on after the answer.
    bool announcesBody = false;

    // The first field of that name (in lower case), or nothing.
    std::optional<std::string_view> header(std::string_view name) const;
};

struct HeadReading {
    std::optional<HttpRequest> request;  // when the head could be read
    int refusal = 0;                     // otherwise: 400, 414 or 505
    std::string requestLine;             // as sent, for the log (up to 200 bytes)
};

// Where the head that begins the bytes ends (after its empty line), or npos while it has not
// ended. A line may end in CR LF or in LF alone.
std::size_t headEnd(std::string_view bytes);

// The head, its empty line included. `longestTarget` bounds the request target (414 beyond).
HeadReading readRequestHead(std::string_view head, std::size_t longestTarget);

// The request line as it stands at the start of bytes that may not hold a whole head yet, for
// the log (up to 200 bytes).
std::string requestLineOf(std::string_view bytes);

// %XX decoded; with `plusIsBlank`, '+' is a blank (a form's query). An escape that is not one
// stays as it was.
std::string percentDecoded(std::string_view text, bool plusIsBlank);

}  // namespace merlanto
