/*
 * Turns one catalogue request into a complete answer without sending anything. answerCatalogue
 * refuses a wrong method, an overlong target, an unknown path or an unreadable query, in that
 * order, then tags the answer and stops at 304 if copyIsCurrent finds that tag among the
 * customer's. Otherwise the body is either a first page the snapshot already holds or one that
 * body() builds from a search. Nothing is kept between calls.
 */
#include "web/catalogue_answers.h"

#include <functional>

#include "web/catalogue_pages.h"
#include "web/query_parameters.h"

namespace merlanto {

namespace {

constexpr std::string_view htmlType = "text/html; charset=utf-8";
constexpr std::string_view jsonType = "application/json";
constexpr std::string_view textType = "text/plain; charset=utf-8";

// The health check borrows this for its plain-text type; the newline added here is why it then
// sets its body again.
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
    // After the last piece from becomes size + 1, which ends the loop; an empty list yields a
    // single empty piece that equals no quoted tag.
    while (from <= ifNoneMatch.size()) {
        std::size_t end = ifNoneMatch.find(',', from);
        if (end == std::string_view::npos) end = ifNoneMatch.size();
        std::string_view one = ifNoneMatch.substr(from, end - from);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        // A weak tag counts like a strong one: with the tag "a-4-17", the list W/"a-3-17",
        // W/"a-4-17" matches on its second piece once the blank and the W/ are gone.
        if (one.starts_with("W/")) one.remove_prefix(2);
        if (one == "*" || one == tag) return true;
        from = end + 1;
    }
    return false;
}

enum class ShelfKind { movies, games };

struct Route {
    std::string_view path;
    ShelfKind shelf;
    bool json;
};

// Paths are compared whole, so "/games/" finds no route and ends as 404.
constexpr Route routes[] = {
    {"/", ShelfKind::movies, false},
    {"/games", ShelfKind::games, false},
    {"/api/movies", ShelfKind::movies, true},
    {"/api/games", ShelfKind::games, true},
};

// The movies page needs the shelf besides the found page, because its form lists the shelf's
// genres. The shelf pointer for the route must be set, as it is dereferenced untested.
std::string body(const CatalogueSnapshot& snapshot, const Route& route,
                 const CatalogueQuery& query) {
    if (route.shelf == ShelfKind::movies) {
        const CataloguePage<CatalogueMovie> page = snapshot.movies->find(query);
        return route.json ? moviesJson(page) : moviesPage(*snapshot.movies, query, page);
    }
    const CataloguePage<CatalogueGame> page = snapshot.games->find(query);
    return route.json ? gamesJson(page) : gamesPage(query, page);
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

CatalogueAnswer answerCatalogue(const CatalogueSnapshot& snapshot, const CatalogueRequest& request,
                                std::string_view tagPrefix) {
    // HEAD takes the same way as GET and gets the full body too; leaving it out is up to the
    // sender.
    if (request.method != "GET" && request.method != "HEAD") {
        CatalogueAnswer answer = refusal(405, refusalText(405));
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return answer;
    }
    if (request.target.size() > LONGEST_TARGET) return refusal(414, refusalText(414));
    // Answered before the snapshot or the parameters are touched, so it depends on neither.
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

    // Takes the place of a null parameters pointer, which thus reads as a request without
    // parameters.
    const std::multimap<std::string, std::string> noParameters;
    const QueryReading reading =
        readCatalogueQuery(request.parameters != nullptr ? *request.parameters : noParameters,
                           route->shelf == ShelfKind::movies);
    if (!reading.problem.empty()) return refusal(400, reading.problem);

    // The answer follows from the snapshot and the target alone, so their names tag it.
    const std::string tag = "\"" + std::string(tagPrefix) + "-" +
                            std::to_string(snapshot.generation) + "-" +
                            std::to_string(std::hash<std::string_view>{}(request.target)) + "\"";
    CatalogueAnswer answer;
    answer.headers.emplace_back("ETag", tag);
    // A phone that reloads asks again and gets 304 while nothing changed.
    answer.headers.emplace_back("Cache-Control", "no-cache");
    if (copyIsCurrent(request.ifNoneMatch, tag)) {
        // Body and content type stay empty; the two headers above go out with the 304 as well.
        answer.status = 304;
        return answer;
    }
    answer.contentType = route->json ? jsonType : htmlType;
    const std::string& firstPage =
        route->shelf == ShelfKind::movies ? snapshot.moviesFirstPage : snapshot.gamesFirstPage;
    // Only the bare path fits the stored page: "/games" can use it, while "/games?q=x" is searched
    // for and built. An empty stored page falls back to building.
    if (!route->json && request.target == route->path && !firstPage.empty()) {
        answer.body = firstPage;
    } else {
        answer.body = body(snapshot, *route, reading.query);
    }
    return answer;
}

}  // namespace merlanto
