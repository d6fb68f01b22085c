/*
 * Writes the catalogue's HTML pages and JSON as strings, from a view's choices and one page of
 * results. cataloguePage turns the query into link parameters, then drives a PageWriter through
 * head, form, result count, page links and items; errorPage uses the same writer for a refusal.
 * catalogueJson writes the items without it. Fields are taken from fieldsOf by position, so an
 * item's values must follow that order. In the HTML, text from the catalogue, the settings or the
 * request is escaped, while the fixed Spanish texts are appended as they are.
 */
#include "web/catalogue_pages.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/search_words.h"
#include "web/html_text.h"

namespace merlanto {

namespace {

// Small screens first: one row per title that opens on its details, the filters folded away
// behind a switch until asked for; wider screens put the rows in columns and show the filters.
// Printing leaves the form and the links out.
constexpr std::string_view style =
    "body{margin:0;font-family:system-ui,sans-serif;line-height:1.4;color:#111;background:#f4f4f4}"
    "header{background:#a00;color:#fff;padding:.5em 1em}"
    "h1{margin:0;font-size:1.25em}"
    "nav.shelves a{color:#fff;margin-right:1.2em;font-weight:bold}"
    "nav.shelves a[aria-current]{text-decoration:none;border-bottom:2px solid #fff}"
    "main{max-width:75em;margin:0 auto;padding:.5em .8em 2em}"
    "form{background:#fff;padding:.6em;border-radius:6px;margin:.5em 0}"
    ".line{display:flex;gap:.4em}.line input{flex:1;min-width:0}"
    "label{font-weight:bold}"
    "input,select,button{font-size:1em;padding:.45em;max-width:100%;box-sizing:border-box}"
    "button{background:#003c8f;color:#fff;border:0;border-radius:4px}"
    ".toggle{position:absolute;opacity:0}"
    ".more{display:inline-block;margin-top:.4em;color:#003c8f;text-decoration:underline;"
    "cursor:pointer;font-weight:normal}"
    ".toggle:focus-visible+.more{outline:2px solid #003c8f}"
    ".filters{display:none;gap:.4em;margin-top:.5em}"
    ".toggle:checked~.filters{display:grid}"
    ".check{font-weight:normal}"
    "@media(min-width:48em){.more,.toggle{display:none}.filters{display:grid;"
    "grid-template-columns:auto 1fr auto 1fr;align-items:center}}"
    ".found{margin:.4em 0;font-weight:bold}"
    "ol{list-style:none;padding:0;margin:0}"
    ".items{display:grid;gap:.4em}"
    "@media(min-width:48em){.items{grid-template-columns:repeat(auto-fill,minmax(21em,1fr));"
    "align-items:start}}"
    ".item{background:#fff;border-radius:6px}"
    "summary{display:grid;grid-template-columns:1fr auto;gap:0 .6em;padding:.5em .8em;"
    "cursor:pointer;list-style:none}"
    "summary::-webkit-details-marker{display:none}"
    "summary h2{grid-column:1/3;font-size:1.05em;margin:0;overflow-wrap:anywhere}"
    "summary h2::before{content:'\\25B8\\A0';color:#555}"
    "details[open] summary h2::before{content:'\\25BE\\A0'}"
    ".meta{color:#555;font-size:.9em}"
    ".state{font-weight:bold;text-align:right}"
    ".yes{color:#060}.no{color:#a00}"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:.1em .8em;margin:0;"
    "padding:0 .8em .7em}"
    "dt{color:#555}dd{margin:0;overflow-wrap:anywhere}"
    ".pages{display:flex;flex-wrap:wrap;gap:.3em;align-items:center;margin:.6em 0}"
    ".pages a,.pages span{padding:.35em .65em;border-radius:4px}"
    ".pages a{background:#003c8f;color:#fff}"
    ".pages [aria-current]{background:#fff;font-weight:bold}"
    "@media print{form,nav,.pages{display:none}body{background:#fff}.item{break-inside:avoid}}";

// One shelf's fixed texts. The path serves three uses: the form's target, the base of the page
// links and the mark of the current shelf in the navigation.
struct ShelfText {
    std::string_view path;
    std::string_view heading;  // "Películas"
    std::string_view one;      // "1 película"
    std::string_view many;     // "películas"
    std::string_view none;     // "Ninguna película"
    std::string_view hint;     // the search box's placeholder
    std::string_view in;       // "Disponible"
    std::string_view out;      // "Alquilada"
};

constexpr ShelfText movieText{
    "/",          "Películas",        "1 película",
    "películas",  "Ninguna película", "Título, director, intérpretes, género o año",
    "Disponible", "Alquilada"};
constexpr ShelfText gameText{"/games",       "Juegos",           "1 juego",    "juegos",
                             "Ningún juego", "Nombre o consola", "Disponible", "Alquilado"};

const ShelfText& textOf(ItemKind kind) {
    return kind == ItemKind::movie ? movieText : gameText;
}

struct OrderName {
    CatalogueOrder order;
    std::string_view value;  // in the query string
    std::string_view label;
};

// Title order has the empty value: it leaves the sort parameter empty, so it does not count as a
// filter in cataloguePage. The form lists the orders in this sequence.
constexpr OrderName orderNames[] = {
    {CatalogueOrder::title, "", "Título"},
    {CatalogueOrder::newest, "newest", "Más recientes"},
    {CatalogueOrder::availableFirst, "available", "Disponibles primero"},
};

std::string_view orderValue(CatalogueOrder order) {
    for (const OrderName& name : orderNames) {
        if (name.order == order) return name.value;
    }
    return {};
}

// Builds one page by appending to a single string, so the calls must come in the page's order:
// begin, then beginForm, the fields and endForm, then the count, links and items, then end. A
// refusal needs only begin(false) and problem. It keeps a reference to the settings, which must
// outlive it.
class PageWriter {
  public:
    PageWriter(const PageSettings& settings, ItemKind kind)
        : settings_(settings), kind_(kind), shelf_(textOf(kind)) {
        html_.reserve(std::size_t{64} * 1024);
    }

    // `shelf` is false for a page of no shelf (a refusal); `asked` the question, for the title.
    void begin(bool shelf, std::string_view asked = {}, std::int64_t page = 1) {
        // Set before the navigation is written, since navigationLink reads it. Searching movies
        // for alien, page 2, gives the title "Películas: alien, página 2 - " and the shop's name;
        // page 1 is not mentioned.
        onShelf_ = shelf;
        html_ +=
            "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
        html_ += shelf ? shelf_.heading : std::string_view("No se puede atender");
        if (!asked.empty()) {
            html_ += ": ";
            text(asked);
        }
        if (page > 1) html_ += ", página " + std::to_string(page);
        html_ += " - ";
        text(settings_.shopName);
        html_ += "</title>\n<style>";
        html_ += style;
        html_ += "</style>\n</head>\n<body>\n<header>\n<h1>";
        text(settings_.shopName);
        html_ += "</h1>\n<nav class=\"shelves\" aria-label=\"Secciones\">";
        navigationLink(movieText);
        navigationLink(gameText);
        html_ += "</nav>\n</header>\n<main>\n";
    }

    // Leaves the filters' div and the form open; the field methods write into them and endForm
    // closes both. The stylesheet shows the filters with a sibling rule, so the switch must stay
    // before the div and beside it.
    void beginForm(const CatalogueQuery& query, bool filtered) {
        html_ += "<form method=\"get\" action=\"";
        html_ += shelf_.path;
        html_ += "\" role=\"search\">\n<label for=\"q\">Buscar</label>\n<div class=\"line\">";
        html_ += "<input id=\"q\" type=\"search\" name=\"q\" maxlength=\"200\" placeholder=\"";
        html_ += shelf_.hint;
        html_ += "\" value=\"";
        text(query.words);
        html_ += "\"><button type=\"submit\">Buscar</button></div>\n";
        // A switch of no name (never sent) shows the filters on a small screen.
        html_ += "<input type=\"checkbox\" id=\"more\" class=\"toggle\"";
        if (filtered) html_ += " checked";
        html_ += "><label for=\"more\" class=\"more\">Filtros y orden</label>\n";
        html_ += "<div class=\"filters\">\n";
    }

    // A list to choose from; a value asked for in the link that the list does not offer stays
    // chosen.
    void choiceField(std::string_view name, std::string_view label, std::string_view all,
                     const std::vector<std::string>& offered, const std::string& wanted) {
        fieldLabel(name, label);
        html_ += "<select id=\"";
        html_ += name;
        html_ += "\" name=\"";
        html_ += name;
        html_ += "\"><option value=\"\">";
        html_ += all;
        html_ += "</option>";
        const std::string wantedKey = foldedText(wanted);
        // Starts true when nothing is asked, which leaves the empty option above as the browser's
        // default. Once an option is chosen it stays true, so a second value with the same folded
        // form is not selected too.
        bool chosenYet = wantedKey.empty();
        for (const std::string& value : offered) {
            const bool chosen = !chosenYet && foldedText(value) == wantedKey;
            chosenYet = chosenYet || chosen;
            option(value, value, chosen);
        }
        if (!chosenYet) option(wanted, wanted, true);
        html_ += "</select>\n";
    }

    void yearField(const std::optional<std::int32_t>& year) {
        fieldLabel("year", "Año");
        html_ += "<input id=\"year\" type=\"number\" name=\"year\" inputmode=\"numeric\" value=\"";
        if (year) html_ += std::to_string(*year);
        html_ += "\">\n";
    }

    void orderField(CatalogueOrder order) {
        fieldLabel("sort", "Ordenar por");
        html_ += "<select id=\"sort\" name=\"sort\">";
        for (const OrderName& name : orderNames) {
            if (name.order == CatalogueOrder::newest && kind_ != ItemKind::movie) continue;
            option(name.value, name.label, name.order == order);
        }
        html_ += "</select>\n";
    }

    // An unticked box sends nothing and a ticked one sends available=1, the same value that
    // cataloguePage puts in the links.
    void endForm(const CatalogueQuery& query) {
        html_ += "<label class=\"check\"><input type=\"checkbox\" name=\"available\" value=\"1\"";
        if (query.availableOnly) html_ += " checked";
        html_ += "> Solo disponibles</label>\n</div>\n</form>\n";
    }

    // Spanish needs three forms: for movies 0 gives "Ninguna película", 1 gives "1 película" and
    // 12 gives "12 películas".
    void found(std::int64_t total) {
        html_ += "<p class=\"found\" role=\"status\">";
        if (total == 0) {
            html_ += shelf_.none;
        } else if (total == 1) {
            html_ += shelf_.one;
        } else {
            html_ += std::to_string(total) + " ";
            html_ += shelf_.many;
        }
        html_ += "</p>\n";
    }

    // The links to the first, the last and the pages around this one.
    void pages(std::int64_t page, std::int64_t pages, std::string_view where,
               std::vector<std::pair<std::string_view, std::string>> parameters) {
        if (pages <= 1) return;
        html_ += "<nav class=\"pages\" aria-label=\"Páginas, ";
        html_ += where;
        html_ += "\">";
        // The page number is kept as the last entry, which link() overwrites for each target;
        // nothing may be appended after it. The list is taken by value, so the caller's own is
        // untouched.
        parameters.emplace_back("page", "");
        auto link = [&](std::int64_t to, std::string_view rel, std::string_view label,
                        std::string_view name) {
            parameters.back().second = to > 1 ? std::to_string(to) : "";
            html_ += "<a";
            if (!rel.empty()) {
                html_ += " rel=\"";
                html_ += rel;
                html_ += "\"";
            }
            html_ += " href=\"";
            // Escaped as a whole, since the address carries the customer's words into an
            // attribute. The label and name come from literals and digits, and need no escaping.
            text(linkWith(shelf_.path, parameters));
            html_ += "\"";
            if (!name.empty()) {
                html_ += " aria-label=\"";
                html_ += name;
                html_ += "\"";
            }
            html_ += ">";
            html_ += label;
            html_ += "</a>";
        };
        if (page > 1) link(page - 1, "prev", "Anterior", "");
        std::int64_t shown = 0;
        for (std::int64_t to = 1; to <= pages; ++to) {
            // Pages that get a number: the first, the last and two on either side of the current
            // one. For page 5 of 10 these are 1, 3 to 7 and 10.
            const bool near = to == 1 || to == pages || (to >= page - 2 && to <= page + 2);
            if (!near) {
                if (shown != to - 1) continue;
                html_ += "<span aria-hidden=\"true\">…</span>";
                shown = to;
                continue;
            }
            shown = to;
            if (to == page) {
                html_ += "<span aria-current=\"page\">Página " + std::to_string(page) + " de " +
                         std::to_string(pages) + "</span>";
            } else {
                const std::string number = std::to_string(to);
                link(to, "", number, "Página " + number);
            }
        }
        if (page < pages) link(page + 1, "next", "Siguiente", "");
        html_ += "</nav>\n";
    }

    void beginItems() { html_ += "<ol class=\"items\">\n"; }

    void item(const CatalogueItem& item) {
        // Field f describes values[f], so an item needs at least as many values as its kind has
        // fields. The first value is the heading, which is why the details below start at 1.
        const std::span<const CatalogueField> fields = fieldsOf(kind_);
        html_ += "<li class=\"item\"><details><summary><h2 class=\"title\">";
        text(item.values.front());
        html_ += "</h2><span class=\"meta\">";
        // At a glance: the year and genre of a movie, the console of a game.
        if (kind_ == ItemKind::movie) {
            text(item.value(MovieField::year));
            if (!item.value(MovieField::genre).empty()) {
                html_ += " · ";
                text(item.value(MovieField::genre));
            }
        } else {
            text(item.value(GameField::console));
        }
        html_ += "</span><span class=\"state ";
        html_ += item.available ? "yes\">" : "no\">";
        html_ += item.available ? shelf_.in : shelf_.out;
        html_ += "</span></summary>\n<dl>";
        for (std::size_t f = 1; f < fields.size(); ++f)
            field(fields[f], item.values[f]);
        if (!item.shops.empty()) shopsOf(item);
        html_ += "</dl></details></li>\n";
    }

    void endItems() { html_ += "</ol>\n"; }

    void end() { html_ += "</main>\n</body>\n</html>\n"; }

    // Ends the page itself, closing main, body and html, so end() must not follow.
    void problem(std::string_view said) {
        html_ += "<h2>";
        text(said);
        html_ += "</h2>\n<p><a href=\"/\">Volver al catálogo</a></p>\n</main>\n</body>\n</html>\n";
    }

    std::string take() { return std::move(html_); }

  private:
    // Values from the catalogue, the settings or the request belong here rather than straight in
    // html_: a title with < or & would otherwise break the markup.
    void text(std::string_view value) { appendEscapedHtml(html_, value); }

    void fieldLabel(std::string_view name, std::string_view label) {
        html_ += "<label for=\"";
        html_ += name;
        html_ += "\">";
        html_ += label;
        html_ += "</label>";
    }

    // A field of the item's details; an empty one is left out.
    void field(const CatalogueField& field, std::string_view value) {
        // Returning here also keeps a currency from standing alone when an item has no price.
        if (value.empty()) return;
        html_ += "<dt>";
        html_ += field.label;
        html_ += "</dt><dd>";
        text(value);
        if (field.type == FieldType::price && !settings_.currency.empty()) {
            html_ += "\u00a0";
            text(settings_.currency);
        }
        html_ += "</dd>";
    }

    // A chain's item: where it is in, and where it is out.
    void shopsOf(const CatalogueItem& item) {
        // Two passes over the same copies, those in first. With Norte in, Sur out and Este in, the
        // first gives "Norte, Este" and the second "Sur"; a pass that finds no shop writes no row.
        for (const bool in : {true, false}) {
            std::string names;
            for (const ShopCopy& copy : item.shops) {
                if (copy.available != in) continue;
                if (!names.empty()) names += ", ";
                names += copy.shop;
            }
            if (names.empty()) continue;
            html_ += "<dt>";
            html_ +=
                in ? "Disponible en" : (kind_ == ItemKind::movie ? "Alquilada en" : "Alquilado en");
            html_ += "</dt><dd>";
            text(names);
            html_ += "</dd>";
        }
    }

    void navigationLink(const ShelfText& to) {
        html_ += "<a href=\"";
        html_ += to.path;
        html_ += "\"";
        // The onShelf_ test matters for a refusal, whose writer is built with the movie kind:
        // without it Películas would be marked as the page being viewed.
        if (onShelf_ && to.path == shelf_.path) html_ += " aria-current=\"page\"";
        html_ += ">";
        html_ += to.heading;
        html_ += "</a>";
    }

    void option(std::string_view value, std::string_view label, bool chosen) {
        // Both parts are escaped because they can come from the catalogue or, for a value the list
        // does not offer, from the request itself.
        html_ += "<option value=\"";
        text(value);
        html_ += chosen ? "\" selected>" : "\">";
        text(label);
        html_ += "</option>";
    }

    const PageSettings& settings_;
    ItemKind kind_;
    const ShelfText& shelf_;
    bool onShelf_ = true;
    std::string html_;
};

// A number field's value goes into the JSON as a number when it is one.
bool isNumber(std::string_view text) {
    // One leading minus is allowed, then 1 to 18 digits, which fit a signed 64-bit integer. So -12
    // counts as a number, while a lone minus, 12.5 and an empty value do not and are written as
    // strings.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Ends with a comma every time, so the caller must write another member after the last field;
// catalogueJson does so with "available". A text field stays a string even when it is all digits,
// such as a movie titled 1984.
void jsonField(std::string& json, const CatalogueField& field, std::string_view value) {
    appendJsonString(json, field.name);
    json += ':';
    if (field.type != FieldType::text && isNumber(value)) {
        json += value;
    } else {
        appendJsonString(json, value);
    }
    json += ',';
}

}  // namespace

std::string cataloguePage(const PageSettings& settings, const CatalogueView& view, ItemKind kind,
                          const CatalogueQuery& query, const CataloguePage& page) {
    const bool movies = kind == ItemKind::movie;
    const std::vector<std::string>& shops = view.choices(CatalogueChoice::shops);
    // The question as the links carry it, and whether anything beyond the words narrows it.
    std::vector<std::pair<std::string_view, std::string>> asked = {{"q", query.words}};
    // Each kind carries only its own fields, so genre and year stay out of a game's links, and
    // console out of a movie's. Unset ones remain in the list as empty values.
    if (movies) {
        asked.emplace_back("genre", query.genre);
        asked.emplace_back("year", query.year ? std::to_string(*query.year) : "");
    } else {
        asked.emplace_back("console", query.console);
    }
    asked.emplace_back("shop", query.shop);
    asked.emplace_back("available", query.availableOnly ? "1" : "");
    asked.emplace_back("sort", std::string(orderValue(query.order)));
    // Skips the first entry, the words. Words alone leave the filters folded, while a year, a
    // shop, availableOnly or an order other than title opens them.
    const bool filtered = std::any_of(asked.begin() + 1, asked.end(), [](const auto& parameter) {
        return !parameter.second.empty();
    });

    PageWriter writer(settings, kind);
    writer.begin(true, query.words, page.page);
    writer.beginForm(query, filtered);
    if (movies) {
        writer.choiceField("genre", "Género", "Todos", view.choices(CatalogueChoice::genres),
                           query.genre);
        writer.yearField(query.year);
    } else {
        writer.choiceField("console", "Consola", "Todas", view.choices(CatalogueChoice::consoles),
                           query.console);
    }
    // A view without shops gets no shop field, unless the link asks for one: then it is shown, so
    // the customer can see and undo it.
    if (!shops.empty() || !query.shop.empty()) {
        writer.choiceField("shop", "Tienda", "Todas", shops, query.shop);
    }
    writer.orderField(query.order);
    writer.endForm(query);
    writer.found(page.total);
    // Copied here because the lower links need the same parameters; the second call can move them.
    writer.pages(page.page, page.pages, "arriba", asked);
    writer.beginItems();
    for (const CatalogueItem& item : page.items)
        writer.item(item);
    writer.endItems();
    writer.pages(page.page, page.pages, "abajo", std::move(asked));
    writer.end();
    return writer.take();
}

std::string errorPage(const PageSettings& settings, std::string_view text) {
    PageWriter writer(settings, ItemKind::movie);
    writer.begin(false);
    writer.problem(text);
    return writer.take();
}

std::string catalogueJson(ItemKind kind, const CataloguePage& page) {
    const std::span<const CatalogueField> fields = fieldsOf(kind);
    std::string json = "{\"total\":";
    // A rough 512 bytes an item to save regrowth, so 20 items reserve 10304 bytes; longer text
    // still grows the string.
    json.reserve(512 * page.items.size() + 64);
    appendNumber(json, page.total);
    json += ",\"page\":";
    appendNumber(json, page.page);
    json += ",\"pages\":";
    appendNumber(json, page.pages);
    json += ",\"items\":[";
    // The comma goes before each item but the first, so an empty page gives "items":[] and two
    // items are parted by one comma.
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        const CatalogueItem& item = page.items[i];
        json += i == 0 ? "{" : ",{";
        for (std::size_t f = 0; f < fields.size(); ++f)
            jsonField(json, fields[f], item.values[f]);
        // Ends the run of commas left by jsonField, as this member writes none after itself.
        json += item.available ? "\"available\":true" : "\"available\":false";
        if (!item.shops.empty()) {
            json += ",\"shops\":[";
            for (std::size_t s = 0; s < item.shops.size(); ++s) {
                // Unlike the page, the JSON also gives each copy's code, as a string even when it
                // is all digits.
                const ShopCopy& copy = item.shops[s];
                json += s == 0 ? "{\"shop\":" : ",{\"shop\":";
                appendJsonString(json, copy.shop);
                json += copy.available ? ",\"available\":true,\"code\":"
                                       : ",\"available\":false,\"code\":";
                appendJsonString(json, copy.code);
                json += '}';
            }
            json += ']';
        }
        json += '}';
    }
    json += "]}";
    return json;
}

}  // namespace merlanto
