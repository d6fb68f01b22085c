/*
 * Writes the results of a catalogue search as an HTML page or as JSON. For HTML, moviesPage and
 * gamesPage drive a PageWriter from the header through the search form and the item cards to the
 * page links, then take the finished string. The query is written back into the form and the
 * links, so a customer keeps the search while paging or refining it. For JSON, pageJson writes the
 * envelope and a lambda for each shelf adds an item's own fields.
 */
#include "web/catalogue_pages.h"

#include <string_view>
#include <utility>
#include <vector>

#include "reading/search_words.h"
#include "web/html_text.h"

namespace merlanto {

namespace {

// Small screens first: one column of cards, the form's fields stacked; wider screens put the
// fields on one line. Printing leaves the form and the links out.
constexpr std::string_view style =
    "body{margin:0;font-family:system-ui,sans-serif;line-height:1.4;color:#111;background:#f4f4f4}"
    "header{background:#a00;color:#fff;padding:.6em 1em}"
    "h1{margin:0;font-size:1.3em}"
    "nav.shelves a{color:#fff;margin-right:1.2em;font-weight:bold}"
    "nav.shelves a[aria-current]{text-decoration:none;border-bottom:2px solid #fff}"
    "main{max-width:60em;margin:0 auto;padding:.5em 1em 2em}"
    "form{display:grid;gap:.4em;background:#fff;padding:.8em;border-radius:6px;margin:.5em 0}"
    "label{font-weight:bold}"
    "input,select,button{font-size:1em;padding:.45em;max-width:100%;box-sizing:border-box}"
    "button{background:#003c8f;color:#fff;border:0;border-radius:4px}"
    ".check{font-weight:normal}"
    "@media(min-width:48em){form{grid-template-columns:auto 1fr auto 1fr}}"
    "ol{list-style:none;padding:0;margin:0}"
    ".item{background:#fff;margin:.6em 0;padding:.6em .9em;border-radius:6px}"
    ".item h2{font-size:1.1em;margin:0 0 .2em;overflow-wrap:anywhere}"
    ".state{font-weight:bold;margin:0 0 .3em}"
    ".yes{color:#060}.no{color:#a00}"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:.1em .8em;margin:0}"
    "dt{color:#555}dd{margin:0;overflow-wrap:anywhere}"
    ".pages{display:flex;justify-content:space-between;align-items:center;margin:1em 0}"
    ".pages a{padding:.5em .8em;background:#003c8f;color:#fff;border-radius:4px}"
    "@media print{form,nav,.pages{display:none}body{background:#fff}.item{break-inside:avoid}}";

// The wording that differs between the shelves. PageWriter appends these texts unescaped, so they
// must already be valid HTML, also inside an attribute.
struct ShelfText {
    // Serves as the form's target, as the base of the page links and as the mark by which
    // navigationLink knows the current shelf.
    std::string_view path;
    std::string_view heading;  // "Peliculas"
    std::string_view one;      // "1 pelicula"
    std::string_view many;     // "peliculas"
    std::string_view none;     // "Ninguna pelicula"
    std::string_view hint;     // the search box's placeholder
    std::string_view rented;   // the status word of a rented item
};

constexpr ShelfText movieText{"/",         "Peliculas",        "1 pelicula",
                              "peliculas", "Ninguna pelicula", "Titulo, director o interpretes",
                              "Alquilada"};
constexpr ShelfText gameText{"/games",       "Juegos",           "1 juego",  "juegos",
                             "Ningun juego", "Nombre o consola", "Alquilado"};

// Builds one page by appending to a single string, so the calls must follow the order of the
// document: begin, beginForm, the optional fields, endForm, found, then beginItem, field and
// endItem for each item, and finally end and take. Several calls open elements that a later one
// closes; leaving one out or swapping two gives broken markup. Text from the query or the
// catalogue has to go through text().
class PageWriter {
  public:
    // Only a reference to the shelf text is kept, so it must outlive the writer; the two constants
    // above do.
    explicit PageWriter(const ShelfText& shelf) : shelf_(shelf) {
        // 48 * 1024 = 49152 bytes set aside at once spare repeated regrowth; a longer page still
        // grows past it.
        html_.reserve(std::size_t{48} * 1024);
    }

    void begin() {
        html_ +=
            "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
        html_ += shelf_.heading;
        html_ += " - Videoclub</title>\n<style>";
        html_ += style;
        html_ += "</style>\n</head>\n<body>\n<header>\n<h1>Videoclub</h1>\n";
        html_ += "<nav class=\"shelves\">";
        navigationLink(movieText);
        navigationLink(gameText);
        html_ += "</nav>\n</header>\n<main>\n";
    }

    // The form is sent by GET and has no page field, so a new search starts without the old page
    // number. The field names here and in the next methods must agree with those given to end(),
    // or the links would lose part of the search.
    void beginForm(const CatalogueQuery& query) {
        html_ += "<form method=\"get\" action=\"";
        html_ += shelf_.path;
        html_ += "\" role=\"search\">\n<label for=\"q\">Buscar</label>";
        html_ += "<input id=\"q\" type=\"search\" name=\"q\" maxlength=\"200\" placeholder=\"";
        html_ += shelf_.hint;
        html_ += "\" value=\"";
        text(query.words);
        html_ += "\">\n";
    }

    void genreField(const std::vector<std::string>& genres, const std::string& wanted) {
        html_ += "<label for=\"genre\">Genero</label><select id=\"genre\" name=\"genre\">";
        html_ += "<option value=\"\">Todos</option>";
        // Genres are compared by their folded keys, so a link whose spelling differs but folds
        // alike still selects the listed genre.
        const std::string wantedKey = foldedText(wanted);
        bool offered = wantedKey.empty();
        for (const std::string& genre : genres) {
            // Once one genre has matched, later ones with the same key are not marked, so at most
            // one option is selected.
            const bool chosen = !offered && foldedText(genre) == wantedKey;
            offered = offered || chosen;
            option(genre, chosen);
        }
        // A genre asked for in the link that the list does not offer stays chosen.
        if (!offered) option(wanted, true);
        html_ += "</select>\n";
    }

    void yearField(const std::optional<std::int32_t>& year) {
        html_ += "<label for=\"year\">Año</label><input id=\"year\" type=\"number\" ";
        html_ += "name=\"year\" inputmode=\"numeric\" value=\"";
        // No year leaves the value empty, and the field then sends an empty year with the form.
        if (year) html_ += std::to_string(*year);
        html_ += "\">\n";
    }

    // A browser sends a checkbox only when it is ticked, so an unticked one leaves "available" out
    // of the address altogether.
    void endForm(const CatalogueQuery& query) {
        html_ += "<label class=\"check\"><input type=\"checkbox\" name=\"available\" value=\"1\"";
        if (query.availableOnly) html_ += " checked";
        html_ += "> Solo disponibles</label>\n<button type=\"submit\">Buscar</button>\n</form>\n";
    }

    // The total counts all matches, not just those on this page. The list opened here is closed by
    // end(), even when it stays empty.
    void found(std::int64_t total) {
        html_ += "<p class=\"found\">";
        if (total == 0) {
            html_ += shelf_.none;
        } else if (total == 1) {
            html_ += shelf_.one;
        } else {
            html_ += std::to_string(total) + " ";
            html_ += shelf_.many;
        }
        html_ += "</p>\n<ol class=\"items\">\n";
    }

    // Leaves both the list item and its dl open for the calls to field(); endItem() closes them.
    void beginItem(std::string_view title, bool available) {
        html_ += "<li class=\"item\">\n<h2 class=\"title\">";
        text(title);
        html_ += available ? "</h2>\n<p class=\"state yes\">Disponible"
                           : "</h2>\n<p class=\"state no\">";
        if (!available) html_ += shelf_.rented;
        html_ += "</p>\n<dl>";
    }

    // A field of the item's card; an empty one is left out.
    void field(std::string_view label, std::string_view value) {
        if (value.empty()) return;
        html_ += "<dt>";
        // The label goes in as it stands and must be a fixed text; only the value is escaped.
        html_ += label;
        html_ += "</dt><dd>";
        text(value);
        html_ += "</dd>";
    }

    void endItem() { html_ += "</dl>\n</li>\n"; }

    // The list's end, and the links to the pages before and after this one.
    void end(std::int64_t page, std::int64_t pages,
             std::vector<std::pair<std::string_view, std::string>> parameters) {
        html_ += "</ol>\n";
        // A single page gets no links, unless the page asked for lies beyond it: page 2 of 1 still
        // offers a way back.
        if (pages > 1 || page > 1) {
            html_ += "<nav class=\"pages\" aria-label=\"Paginas\">";
            // The page parameter must stay the last entry, because pageLink rewrites back() for
            // each link.
            parameters.emplace_back("page", "");
            auto pageLink = [&](std::int64_t to, std::string_view rel, std::string_view label) {
                // A link to page 1 carries an empty page value, the same as a search that names no
                // page.
                parameters.back().second = to > 1 ? std::to_string(to) : "";
                html_ += "<a rel=\"";
                html_ += rel;
                html_ += "\" href=\"";
                // The address is escaped as a whole, since it stands in an attribute and may join
                // parameters with "&".
                text(linkWith(shelf_.path, parameters));
                html_ += "\">";
                html_ += label;
                html_ += "</a>";
            };
            // The minimum leads back from beyond the end: on page 9 of 4 it links to min(8, 4) =
            // 4, and the test below gives no next link. On page 3 of 4 the links go to 2 and 4.
            if (page > 1) pageLink(std::min(page - 1, pages), "prev", "Anterior");
            html_ +=
                "<span>Pagina " + std::to_string(page) + " de " + std::to_string(pages) + "</span>";
            if (page < pages) pageLink(page + 1, "next", "Siguiente");
            html_ += "</nav>\n";
        }
        html_ += "</main>\n</body>\n</html>\n";
    }

    // Moves the string out, so it is the last call on a writer.
    std::string take() { return std::move(html_); }

  private:
    void text(std::string_view value) { appendEscapedHtml(html_, value); }

    void navigationLink(const ShelfText& to) {
        html_ += "<a href=\"";
        html_ += to.path;
        html_ += "\"";
        // The attribute tells screen readers which shelf is open, and the style sheet picks the
        // same link out by it.
        if (to.path == shelf_.path) html_ += " aria-current=\"page\"";
        html_ += ">";
        html_ += to.heading;
        html_ += "</a>";
    }

    // The value is written twice, as what the form sends and as what the customer sees, and
    // escaped both times.
    void option(std::string_view value, bool chosen) {
        html_ += "<option value=\"";
        text(value);
        html_ += chosen ? "\" selected>" : "\">";
        text(value);
        html_ += "</option>";
    }

    const ShelfText& shelf_;
    std::string html_;
};

// The string returned lives until the end of the calling statement, long enough for field() to
// copy its characters.
std::string numberText(std::int32_t number) {
    std::string text;
    appendNumber(text, number);
    return text;
}

// {"total":N,"page":P,"pages":K,"items":[...]}, each item written by addItem(json, item,
// available) as the fields of one object.
template <class Item, class AddItem>
std::string pageJson(const CataloguePage<Item>& page, AddItem&& addItem) {
    std::string json = "{\"total\":";
    // A rough guess, not a limit: 20 items reserve 512 * 20 + 64 = 10304 bytes.
    json.reserve(512 * page.items.size() + 64);
    appendNumber(json, page.total);
    json += ",\"page\":";
    appendNumber(json, page.page);
    json += ",\"pages\":";
    appendNumber(json, page.pages);
    json += ",\"items\":[";
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        json += i == 0 ? "{" : ",{";
        // Writes the fields without braces. It must write at least one, because the availability
        // that follows begins with a comma. Two items come out as
        // [{...,"available":true},{...,"available":false}], and no items as [].
        addItem(json, *page.items[i].item);
        json += page.items[i].available ? ",\"available\":true}" : ",\"available\":false}";
    }
    json += "]}";
    return json;
}

// Pass first as true just for the field that opens an object; otherwise a comma goes before the
// name.
void textField(std::string& json, std::string_view name, std::string_view value, bool first) {
    if (!first) json += ',';
    appendJsonString(json, name);
    json += ':';
    appendJsonString(json, value);
}

// Puts a comma in front in every case, so it cannot open an object; a text field has to come
// before it.
void numberField(std::string& json, std::string_view name, std::int64_t value) {
    json += ',';
    appendJsonString(json, name);
    json += ':';
    appendNumber(json, value);
}

}  // namespace

std::string moviesPage(const MovieShelf& shelf, const CatalogueQuery& query,
                       const CataloguePage<CatalogueMovie>& page) {
    PageWriter writer(movieText);
    writer.begin();
    writer.beginForm(query);
    writer.genreField(shelf.genres(), query.genre);
    writer.yearField(query.year);
    writer.endForm(query);
    writer.found(page.total);
    // Entries point at their items instead of holding them, so the shelf's data must stay alive
    // while the page is written.
    for (const ShelfEntry<CatalogueMovie>& entry : page.items) {
        const CatalogueMovie& movie = *entry.item;
        writer.beginItem(movie.title, entry.available);
        writer.field("Año", numberText(movie.year));
        writer.field("Genero", movie.genre);
        writer.field("Duracion", movie.duration);
        writer.field("Director", movie.director);
        writer.field("Interpretes", movie.cast);
        writer.field("Cal.Moral", movie.rating);
        writer.field("Precio", numberText(movie.price));
        writer.endItem();
    }
    // The same four names as in the form, with "" for whatever was not asked for; end() adds the
    // page number.
    writer.end(page.page, page.pages,
               {{"q", query.words},
                {"genre", query.genre},
                {"year", query.year ? std::to_string(*query.year) : ""},
                {"available", query.availableOnly ? "1" : ""}});
    return writer.take();
}

// Games have neither genre nor year to search by, so the form lacks those fields and the links
// carry just the words and the availability.
std::string gamesPage(const CatalogueQuery& query, const CataloguePage<CatalogueGame>& page) {
    PageWriter writer(gameText);
    writer.begin();
    writer.beginForm(query);
    writer.endForm(query);
    writer.found(page.total);
    for (const ShelfEntry<CatalogueGame>& entry : page.items) {
        writer.beginItem(entry.item->name, entry.available);
        writer.field("Consola", entry.item->console);
        writer.field("Precio", numberText(entry.item->price));
        writer.endItem();
    }
    writer.end(page.page, page.pages,
               {{"q", query.words}, {"available", query.availableOnly ? "1" : ""}});
    return writer.take();
}

// The title goes first because it alone is written without a leading comma; pageJson adds the
// availability after the price.
std::string moviesJson(const CataloguePage<CatalogueMovie>& page) {
    return pageJson(page, [](std::string& json, const CatalogueMovie& movie) {
        textField(json, "title", movie.title, true);
        numberField(json, "year", movie.year);
        textField(json, "genre", movie.genre, false);
        textField(json, "duration", movie.duration, false);
        textField(json, "director", movie.director, false);
        textField(json, "cast", movie.cast, false);
        textField(json, "rating", movie.rating, false);
        numberField(json, "price", movie.price);
    });
}

// The keys are what readers of the JSON look up, so renaming one here breaks them even though the
// code still compiles.
std::string gamesJson(const CataloguePage<CatalogueGame>& page) {
    return pageJson(page, [](std::string& json, const CatalogueGame& game) {
        textField(json, "name", game.name, true);
        textField(json, "console", game.console, false);
        numberField(json, "price", game.price);
    });
}

}  // namespace merlanto
