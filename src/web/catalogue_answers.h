// What the catalogue answers to a request, worked out from the current snapshot without any
// network: the page, the JSON, "ok" for the health check, 304 when the customer's copy is still
// the current one, or the refusal with its short text. The server only sends it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/catalogue_source.h"
#include "web/catalogue_pages.h"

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
// Room for every parameter at its longest, each character percent-encoded.
inline constexpr std::size_t LONGEST_TARGET = std::size_t{8} * 1024;

// The shelves' first pages without a question ("/" and "/games"), where every customer lands:
// built once for a view rather than for each visit.
struct FirstPages {
    std::shared_ptr<const CatalogueView> view;
    std::string movies;
    std::string games;
};
FirstPages firstPagesOf(std::shared_ptr<const CatalogueView> view, const PageSettings& settings);

struct AnswerSettings {
    PageSettings pages;
    // This server's own (it differs from run to run), so a tag of an earlier run never matches
    // an answer of this one.
    std::string tagPrefix;
};

// `firstPages` may be of another view than this one (or null): they are used only when they are
// of this one.
CatalogueAnswer answerCatalogue(const CatalogueView& view, const CatalogueRequest& request,
                                const AnswerSettings& settings,
                                const FirstPages* firstPages = nullptr);

// The short text of a refusal, in Spanish.
std::string refusalText(int status);

// A refusal as the address asked for takes it: JSON ({"error": text}) under /api/, a page with
// a way back for a page that is not there or a question that cannot be answered, a line of text
// otherwise, and when the path is not known (a request that could not be read). `text` is the
// refusal's own (refusalText when empty).
CatalogueAnswer refusalAnswer(int status, std::string_view path, const PageSettings& settings,
                              std::string_view text = {});

}  // namespace merlanto
