#include "web/catalogue_answers.h"

#include <functional>

#include "web/catalogue_pages.h"
#include "web/query_parameters.h"

namespace merlanto {

namespace {

constexpr std::string_view htmlType = "text/html; charset=utf-8";
constexpr std::string_view jsonType = "application/json";
constexpr std::string_view textType = "text/plain; charset=utf-8";

CatalogueAnswer refusal(int status, std::string text) {
    CatalogueAnswer answer;
    answer.status = status;
    answer.contentType = textType;
    answer.body = std::move(text) + "\n";
    return answer;
}

// Whether one of the tags the customer's copy carries is this answer's ("*" is any).
bool copyIsCurrent(std::string_view ifNoneMatch, std::string_view tag) {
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
            return "Peticion no valida";
        case 404:
            return "No existe esa pagina";
        case 405:
            return "Solo se atienden GET y HEAD";
        case 414:
            return "La direccion es demasiado larga";
        case 503:
            return "El servidor esta ocupado; vuelva a intentarlo";
        default:
            return "No se puede atender";
    }
}

FirstPages firstPagesOf(std::shared_ptr<const CatalogueView> view, const PageSettings& settings) {
    FirstPages pages;
    pages.movies =
        cataloguePage(settings, *view, ItemKind::movie, {}, view->find(ItemKind::movie, {}));
    pages.games =
        cataloguePage(settings, *view, ItemKind::game, {}, view->find(ItemKind::game, {}));
    pages.view = std::move(view);
    return pages;
}

CatalogueAnswer answerCatalogue(const CatalogueView& view, const CatalogueRequest& request,
                                const AnswerSettings& settings, const FirstPages* firstPages) {
    if (request.method != "GET" && request.method != "HEAD") {
        CatalogueAnswer answer = refusal(405, refusalText(405));
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return answer;
    }
    if (request.target.size() > LONGEST_TARGET) return refusal(414, refusalText(414));
    if (request.path == "/health") {
        CatalogueAnswer answer = refusal(200, "ok");
        answer.body = "ok";
        answer.headers.emplace_back("Cache-Control", "no-store");
        return answer;
    }
    const Route* route = nullptr;
    for (const Route& candidate : routes) {
        if (candidate.path == request.path) route = &candidate;
    }
    if (route == nullptr) return refusal(404, refusalText(404));

    const std::multimap<std::string, std::string> noParameters;
    const QueryReading reading = readCatalogueQuery(
        request.parameters != nullptr ? *request.parameters : noParameters, route->kind);
    if (!reading.problem.empty()) return refusal(400, reading.problem);

    // The answer follows from the snapshot and the target alone, so their names tag it.
    const std::string tag = "\"" + settings.tagPrefix + "-" + std::to_string(view.version()) + "-" +
                            std::to_string(std::hash<std::string_view>{}(request.target)) + "\"";
    CatalogueAnswer answer;
    answer.headers.emplace_back("ETag", tag);
    // A phone that reloads asks again and gets 304 while nothing changed.
    answer.headers.emplace_back("Cache-Control", "no-cache");
    if (copyIsCurrent(request.ifNoneMatch, tag)) {
        answer.status = 304;
        return answer;
    }
    answer.contentType = route->json ? jsonType : htmlType;
    if (!route->json && request.target == route->path && firstPages != nullptr &&
        firstPages->view.get() == &view) {
        answer.body = route->kind == ItemKind::movie ? firstPages->movies : firstPages->games;
    } else {
        answer.body = body(view, *route, reading.query, settings.pages);
    }
    return answer;
}

}  // namespace merlanto
