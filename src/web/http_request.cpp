/*
 * Turns the raw bytes of a request's head into an HttpRequest, or into the status that refuses it.
 * headEnd says where a head stops, and readRequestHead takes the bytes up to there, cuts them into
 * lines, checks the request line and then the fields, and only then works out the body, the
 * connection's fate, the path and the parameters. The first rule broken ends the reading. The
 * helpers pass views into the caller's bytes, but what a result keeps is copied into its own
 * strings, so it may outlive those bytes. Nothing is remembered between calls.
 */
#include "web/http_request.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace merlanto {

namespace {

constexpr std::size_t longestLoggedLine = 200;

// The characters of a token (a method, a field's name).
constexpr std::array<bool, 256> tokenCharacters = [] {
    // Built at compile time with one entry for each value of a byte, so a lookup by unsigned char
    // cannot leave the table.
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (const unsigned char c : std::string_view("!#$%&'*+-.^_`|~"))
        table[c] = true;
    return table;
}();

// The methods HTTP defines: another word is no request at all.
constexpr std::array<std::string_view, 9> knownMethods = {
    "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // A plain char may be negative for bytes from 0x80 up, and without the cast it would index
        // far outside the table.
        return tokenCharacters[static_cast<unsigned char>(c)];
    });
}

// A field's value may hold visible characters, blanks, tabs and bytes beyond ASCII.
bool isFieldValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    });
}

// A request target holds visible ASCII only.
bool isTargetText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
}

// Cuts only the view, copying nothing, so the result lives no longer than the text it was given. A
// text of blanks alone comes out empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only and ignores the locale, so names compare the same way on every
// system.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Whether a comma-separated field value holds this option, whatever its case.
bool listHolds(std::string_view value, std::string_view option) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        // The option must be given in lower case, since only the list's side is lowered. With
        // "Keep-Alive, Upgrade" the first round compares "keep-alive", the second "upgrade".
        if (lowerCase(trimmed(value.substr(0, comma))) == option) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// The digit's worth from 0 to 15, or -1 for any other character, which percentDecoded takes as a
// sign to leave the escape alone.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lines of a head, each without its line end; false when a CR stands alone.
bool splitLines(std::string_view head, std::vector<std::string_view>& lines) {
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        // Only the one CR just before the LF belongs to the line end. Any CR still left after this
        // makes the whole head refused, as another reader might take it for a line end and see
        // different fields.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) return false;
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        head.remove_prefix(end + 1);
    }
    return true;
}

std::multimap<std::string, std::string> queryParameters(std::string_view query) {
    std::multimap<std::string, std::string> parameters;
    while (!query.empty()) {
        // The query is cut at '&' and '=' before anything is decoded, so an escaped separator
        // stays part of its value: "q=a%26b&page=2" gives q as "a&b" and page as "2". A name that
        // comes twice is kept twice, and one without '=' gets an empty value.
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string_view name = pair.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            parameters.emplace(percentDecoded(name, true), percentDecoded(value, true));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

// The target in origin form ("/path?query"); an absolute one ("http://host/path") gives its
// path and query. False for any other form.
bool originForm(std::string_view target, std::string_view& origin) {
    if (target.starts_with('/')) {
        origin = target;
        return true;
    }
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (lowerCase(target.substr(0, scheme.size())) != scheme) continue;
        const std::string_view rest = target.substr(scheme.size());
        const std::size_t slash = rest.find_first_of("/?");
        if (slash == 0) return false;  // no host
        origin = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
        return !origin.starts_with('?');
    }
    return false;
}

// Leaves the request unset, which is how a caller tells a refusal from a head that was read.
HeadReading refused(int status, std::string line) {
    HeadReading reading;
    reading.refusal = status;
    reading.requestLine = std::move(line);
    return reading;
}

}  // namespace

// The view points into this request's own headers, so it holds only while the request lives and
// its headers stay unchanged.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::size_t headEnd(std::string_view bytes) {
    // Empty lines before the request line are skipped, as clients may send them between
    // requests.
    std::size_t from = 0;
    while (from < bytes.size() && (bytes[from] == '\r' || bytes[from] == '\n'))
        ++from;
    // Looks at each LF for an empty line right behind it. In "GET / HTTP/1.1\r\n\r\n" the first LF
    // is at 15, CR and LF follow at 16 and 17, and the result is 18. The count starts at the
    // beginning of the bytes, skipped empty lines included. When the bytes stop after that second
    // CR, the head has not ended yet.
    for (std::size_t at = bytes.find('\n', from); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
    }
    return std::string_view::npos;
}

std::string requestLineOf(std::string_view bytes) {
    while (!bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n'))
        bytes.remove_prefix(1);
    const std::size_t end = bytes.find_first_of("\r\n");
    // Without a line end, end is npos, the largest value, so the size or the log's limit decides.
    return std::string(bytes.substr(0, std::min({end, bytes.size(), longestLoggedLine})));
}

std::string percentDecoded(std::string_view text, bool plusIsBlank) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%4a" gives 4 * 16 + 10 = 74, the letter J. The decoded byte is not looked at
                // again, so "%2520" becomes "%20" and no blank.
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += plusIsBlank && c == '+' ? ' ' : c;
    }
    return decoded;
}

HeadReading readRequestHead(std::string_view head, std::size_t longestTarget) {
    const std::string line = requestLineOf(head);
    std::vector<std::string_view> lines;
    if (!splitLines(head, lines)) return refused(400, line);
    // The empty lines before the request line, and the one that ends the head.
    auto first =
        std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return !l.empty(); });
    if (first == lines.end()) return refused(400, line);
    // The closing empty line has no colon and would be refused as a field below. Popping stops at
    // the latest at the first line that is not empty, so the iterator to it stays valid.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();

    const std::string_view requestLine = *first;
    const std::size_t methodEnd = requestLine.find(' ');
    const std::size_t targetEnd = requestLine.rfind(' ');
    // The first and the last blank part the line into three. If they are the same blank, the
    // version or the target is missing. Further blanks between them fall into the target, which
    // isTargetText then refuses.
    if (methodEnd == std::string_view::npos || targetEnd == methodEnd) return refused(400, line);
    HttpRequest request;
    request.method = requestLine.substr(0, methodEnd);
    const std::string_view target = requestLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    const std::string_view version = requestLine.substr(targetEnd + 1);
    if (!isToken(request.method)) return refused(400, line);
    if (std::find(knownMethods.begin(), knownMethods.end(), request.method) == knownMethods.end()) {
        return refused(400, line);
    }
    if (target.size() > longestTarget) return refused(414, line);
    if (target.empty() || !isTargetText(target)) return refused(400, line);
    // The length is checked first, so that the fixed positions read after it exist.
    if (version.size() != 8 || !version.starts_with("HTTP/") || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
        return refused(400, line);
    }
    if (version[5] != '1') return refused(505, line);
    // A higher minor version, such as HTTP/1.2, is treated as 1.1.
    request.minorVersion = version[7] == '0' ? 0 : 1;
    request.target = target;

    for (auto at = first + 1; at != lines.end(); ++at) {
        const std::string_view field = *at;
        // A line that continues the one before (obsolete folding) is refused, as is a name with
        // a blank before its colon.
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) {
            return refused(400, line);
        }
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (!isFieldValue(value)) return refused(400, line);
        request.headers.emplace_back(lowerCase(field.substr(0, colon)), value);
    }

    // One Host, required of HTTP/1.1.
    const auto hosts = std::count_if(request.headers.begin(), request.headers.end(),
                                     [](const auto& header) { return header.first == "host"; });
    if (hosts > 1 || (hosts == 0 && request.minorVersion == 1)) return refused(400, line);
    // Every Content-Length the same plain number.
    std::optional<std::string_view> length;
    for (const auto& [name, value] : request.headers) {
        if (name != "content-length") continue;
        std::uint64_t number = 0;
        const auto [stop, failure] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // Signs, blanks, lists such as "5, 5" and numbers too large for 64 bits are refused.
        // Repeated fields are compared as text, so "5" and "05" count as different.
        if (value.empty() || failure != std::errc() || stop != value.data() + value.size() ||
            (length && *length != value)) {
            return refused(400, line);
        }
        length = value;
        if (number > 0) request.announcesBody = true;
    }
    if (request.header("transfer-encoding")) request.announcesBody = true;

    const std::optional<std::string_view> connection = request.header("connection");
    if (request.minorVersion == 0) {
        request.keepAlive = connection && listHolds(*connection, "keep-alive");
    } else {
        // HTTP/1.1 keeps the connection unless told to close, while 1.0 closes unless asked to
        // keep it. An announced body does not change this flag, so both must be looked at before
        // the connection is used again.
        request.keepAlive = !(connection && listHolds(*connection, "close"));
    }

    std::string_view origin;
    if (!originForm(target, origin)) {
        // "*" and a bare authority belong to methods the catalogue refuses anyway.
        if (request.method == "GET" || request.method == "HEAD") return refused(400, line);
        origin = "/";
    }
    const std::size_t question = origin.find('?');
    // The '?' is searched before decoding, so "%3F" in a path stays a part of it. '+' is left as
    // it is, since it means a blank only in a query.
    request.path = percentDecoded(origin.substr(0, question), false);
    // A zero byte cannot come in raw, as the target's check refuses it, but "%00" yields one after
    // decoding.
    if (request.path.find('\0') != std::string::npos) return refused(400, line);
    if (question != std::string_view::npos) {
        request.parameters = queryParameters(origin.substr(question + 1));
    }
    HeadReading reading;
    reading.requestLine = line;
    reading.request = std::move(request);
    return reading;
}

}  // namespace merlanto
