#include "web/http_answer.h"

#include <ctime>

#include "web/html_text.h"

namespace merlanto {

namespace {

// On every answer, refusals included: the pages load nothing from anywhere, run no script, are
// framed by no other site, and send no address on when a customer follows a link away.
constexpr std::string_view securityHeaders =
    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n";

}  // namespace

std::string_view statusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 414:
            return "URI Too Long";
        case 417:
            return "Expectation Failed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

std::string httpDate(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[40];
    const std::size_t length =
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return {text, length};
}

std::string answerBytes(const CatalogueAnswer& answer, const AnswerFraming& framing) {
    // A 304 has no body, nor says how long one would be.
    const bool withBody = answer.status != 304;
    std::string bytes;
    bytes.reserve(512 + (framing.headOnly || !withBody ? 0 : answer.body.size()));
    // The highest version this server keeps to, also to an HTTP/1.0 client.
    bytes += "HTTP/1.1 ";
    appendNumber(bytes, answer.status);
    bytes += ' ';
    bytes += statusText(answer.status);
    bytes += "\r\nDate: ";
    bytes += httpDate(framing.date);
    bytes += "\r\n";
    bytes += securityHeaders;
    for (const auto& [name, value] : answer.headers) {
        bytes += name;
        bytes += ": ";
        bytes += value;
        bytes += "\r\n";
    }
    if (withBody) {
        if (!answer.contentType.empty()) {
            bytes += "Content-Type: ";
            bytes += answer.contentType;
            bytes += "\r\n";
        }
        bytes += "Content-Length: ";
        appendNumber(bytes, static_cast<std::int64_t>(answer.body.size()));
        bytes += "\r\n";
    }
    if (framing.close) {
        bytes += "Connection: close\r\n";
    } else if (framing.minorVersion == 0) {
        bytes += "Connection: keep-alive\r\n";
    }
    bytes += "\r\n";
    if (withBody && !framing.headOnly) bytes += answer.body;
    return bytes;
}

}  // namespace merlanto
