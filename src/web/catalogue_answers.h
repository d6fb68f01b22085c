// What the catalogue answers to a request, worked out from the current snapshot without any
// network: the page, the JSON, "ok" for the health check, 304 when the customer's copy is still
// the current one, or the refusal with its short text. The server only sends it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/catalogue_snapshot.h"

namespace merlanto {

struct CatalogueRequest {
    std::string_view method;  // "GET" or "HEAD"; any other is refused
    std::string_view path;
    std::string_view target;  // path and query string as sent, which names the answer
    const std::multimap<std::string, std::string>* parameters = nullptr;
    std::string_view ifNoneMatch;  // the customer's copy's tags, or empty
};

struct CatalogueAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The longest request target (path and query) answered; a longer one is 414.
inline constexpr std::size_t LONGEST_TARGET = 1024;

// `tagPrefix` is this server's own (it differs from run to run), so a tag of an earlier run
// never matches an answer of this one.
CatalogueAnswer answerCatalogue(const CatalogueSnapshot& snapshot, const CatalogueRequest& request,
                                std::string_view tagPrefix);

// The short text of a refusal, for the answers the library makes itself (a request line that is
// too long or cannot be read).
std::string refusalText(int status);

}  // namespace merlanto
