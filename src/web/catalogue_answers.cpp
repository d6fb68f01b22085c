/*
 * Turns one catalogue request into a complete answer without touching the network. answerCatalogue
 * checks the method, the target's length and the path, reads the question, and then either
 * confirms the customer's copy or fills in a body: a prebuilt first page when it fits, otherwise
 * one written from the view. Refusals on the way go through refusalAnswer, which picks JSON, a
 * page or plain text. Nothing is kept between calls; the view, the settings and the first pages
 * come from the caller.
 */
#include "web/catalogue_answers.h"

#include <functional>

#include "web/catalogue_pages.h"
#include "web/html_text.h"
#include "web/query_parameters.h"

namespace merlanto {

namespace {

constexpr std::string_view htmlType = "text/html; charset=utf-8";
constexpr std::string_view jsonType = "application/json";
constexpr std::string_view textType = "text/plain; charset=utf-8";

CatalogueAnswer plainAnswer(int status, std::string body) {
    CatalogueAnswer answer;
    answer.status = status;
    answer.contentType = textType;
    answer.body = std::move(body);
    return answer;
}

// Whether one of the tags the customer's copy carries is this answer's ("*" is any).
bool copyIsCurrent(std::string_view ifNoneMatch, std::string_view tag) {
    // Walks the comma-separated list one tag at a time. With "a", W/"b" in the list and "b" as the
    // tag, the first pass fails, and the second drops the space and the W/ and matches. An empty
    // list runs one pass over an empty piece and gives false.
    std::size_t from = 0;
    while (from <= ifNoneMatch.size()) {
        std::size_t end = ifNoneMatch.find(',', from);
        if (end == std::string_view::npos) end = ifNoneMatch.size();
        std::string_view one = ifNoneMatch.substr(from, end - from);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (one.starts_with("W/")) one.remove_prefix(2);
        if (one == "*" || one == tag) return true;
        from = end + 1;
    }
    return false;
}

// A path the catalogue serves, with its shelf and whether the answer is JSON. Paths are matched
// whole, so /games/ is not /games and gives 404.
struct Route {
    std::string_view path;
    ItemKind kind;
    bool json;
};

constexpr Route routes[] = {
    {"/", ItemKind::movie, false},
    {"/games", ItemKind::game, false},
    {"/api/movies", ItemKind::movie, true},
    {"/api/games", ItemKind::game, true},
};

std::string body(const CatalogueView& view, const Route& route, const CatalogueQuery& query,
                 const PageSettings& settings) {
    const CataloguePage page = view.find(route.kind, query);
    return route.json ? catalogueJson(route.kind, page)
                      : cataloguePage(settings, view, route.kind, query, page);
}

}  // namespace

std::string refusalText(int status) {
    switch (status) {
        case 400:
            return "Petición no válida";
        case 404:
            return "No existe esa página";
        case 405:
            return "Solo se atienden GET y HEAD";
        case 414:
            return "La dirección es demasiado larga";
        case 417:
            return "No se atienden peticiones con Expect";
        case 500:
            return "Error del servidor";
        case 503:
            return "El servidor está ocupado; vuelva a intentarlo en un momento";
        case 505:
            return "Solo se atienden HTTP/1.0 y HTTP/1.1";
        default:
            return "No se puede atender";
    }
}

CatalogueAnswer refusalAnswer(int status, std::string_view path, const PageSettings& settings,
                              std::string_view text) {
    const std::string said = text.empty() ? refusalText(status) : std::string(text);
    CatalogueAnswer answer;
    answer.status = status;
    // A 404 for /api/x is JSON and for /x a page, while a 405 for /x is one line of text.
    if (path.starts_with("/api/")) {
        answer.contentType = jsonType;
        answer.body = "{\"error\":";
        appendJsonString(answer.body, said);
        answer.body += "}";
    } else if (!path.empty() && (status == 400 || status == 404)) {
        answer.contentType = htmlType;
        answer.body = errorPage(settings, said);
    } else {
        answer = plainAnswer(status, said + "\n");
    }
    // Added last because the text branch above replaces the whole answer, headers included.
    if (status == 405) answer.headers.emplace_back("Allow", "GET, HEAD");
    return answer;
}

FirstPages firstPagesOf(std::shared_ptr<const CatalogueView> view, const PageSettings& settings) {
    FirstPages pages;
    pages.movies =
        cataloguePage(settings, *view, ItemKind::movie, {}, view->find(ItemKind::movie, {}));
    pages.games =
        cataloguePage(settings, *view, ItemKind::game, {}, view->find(ItemKind::game, {}));
    // Moved last, since both pages above are read through this pointer.
    pages.view = std::move(view);
    return pages;
}

CatalogueAnswer answerCatalogue(const CatalogueView& view, const CatalogueRequest& request,
                                const AnswerSettings& settings, const FirstPages* firstPages) {
    auto refused = [&](int status, std::string_view text = {}) {
        return refusalAnswer(status, request.path, settings.pages, text);
    };
    // From here on HEAD gets the same answer as GET, body included.
    if (request.method != "GET" && request.method != "HEAD") return refused(405);
    if (request.target.size() > LONGEST_TARGET) return refused(414);
    if (request.path == "/health") {
        CatalogueAnswer answer = plainAnswer(200, "ok");
        answer.headers.emplace_back("Cache-Control", "no-store");
        return answer;
    }
    const Route* route = nullptr;
    for (const Route& candidate : routes) {
        if (candidate.path == request.path) route = &candidate;
    }
    if (route == nullptr) return refused(404);

    // Stands in when the request has no parameter list, so a null pointer reads as a question with
    // nothing asked.
    const std::multimap<std::string, std::string> noParameters;
    const QueryReading reading = readCatalogueQuery(
        request.parameters != nullptr ? *request.parameters : noParameters, route->kind);
    if (!reading.problem.empty()) return refused(400, reading.problem);

    // The answer follows from the snapshot and the target alone, so their names tag it.
    const std::string tag = "\"" + settings.tagPrefix + "-" + std::to_string(view.version()) + "-" +
                            std::to_string(std::hash<std::string_view>{}(request.target)) + "\"";
    CatalogueAnswer answer;
    // Set before the comparison below, so that a 304 carries the same tag and caching rule as the
    // full answer.
    answer.headers.emplace_back("ETag", tag);
    // A phone that reloads asks again and gets 304 while nothing changed.
    answer.headers.emplace_back("Cache-Control", "no-cache");
    if (copyIsCurrent(request.ifNoneMatch, tag)) {
        answer.status = 304;
        return answer;
    }
    answer.contentType = route->json ? jsonType : htmlType;
    // The prebuilt pages serve only the bare path: /games fits, /games?page=2 does not. Comparing
    // addresses is enough to tell views apart, because FirstPages keeps its view alive and so its
    // address cannot be reused.
    if (!route->json && request.target == route->path && firstPages != nullptr &&
        firstPages->view.get() == &view) {
        answer.body = route->kind == ItemKind::movie ? firstPages->movies : firstPages->games;
    } else {
        answer.body = body(view, *route, reading.query, settings.pages);
    }
    return answer;
}

}  // namespace merlanto
