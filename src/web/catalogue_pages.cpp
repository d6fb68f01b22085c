#include "web/catalogue_pages.h"

#include <algorithm>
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

struct ShelfText {
    std::string_view path;
    std::string_view heading;  // "Películas"
    std::string_view one;      // "1 película"
    std::string_view many;     // "películas"
    std::string_view none;     // "Ninguna película"
    std::string_view hint;     // the search box's placeholder
    std::string_view rented;   // the state of a rented item
};

constexpr ShelfText movieText{
    "/",         "Películas",        "1 película",
    "películas", "Ninguna película", "Título, director, intérpretes, género o año",
    "Alquilada"};
constexpr ShelfText gameText{"/games",       "Juegos",           "1 juego",  "juegos",
                             "Ningún juego", "Nombre o consola", "Alquilado"};

const ShelfText& textOf(ItemKind kind) {
    return kind == ItemKind::movie ? movieText : gameText;
}

class PageWriter {
  public:
    PageWriter(const PageSettings& settings, ItemKind kind)
        : settings_(settings), kind_(kind), shelf_(textOf(kind)) {
        html_.reserve(std::size_t{48} * 1024);
    }

    // `shelf` is false for a page of no shelf (a refusal).
    void begin(bool shelf = true) {
        onShelf_ = shelf;
        html_ +=
            "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
        html_ += shelf ? shelf_.heading : std::string_view("No se puede atender");
        html_ += " - ";
        text(settings_.shopName);
        html_ += "</title>\n<style>";
        html_ += style;
        html_ += "</style>\n</head>\n<body>\n<header>\n<h1>";
        text(settings_.shopName);
        html_ += "</h1>\n<nav class=\"shelves\">";
        navigationLink(movieText);
        navigationLink(gameText);
        html_ += "</nav>\n</header>\n<main>\n";
    }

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

    // A list to choose from; a value asked for in the link that the list does not offer stays
    // chosen.
    void choiceField(std::string_view name, std::string_view label,
                     const std::vector<std::string>& offered, const std::string& wanted) {
        html_ += "<label for=\"";
        html_ += name;
        html_ += "\">";
        html_ += label;
        html_ += "</label><select id=\"";
        html_ += name;
        html_ += "\" name=\"";
        html_ += name;
        html_ += "\"><option value=\"\">Todos</option>";
        const std::string wantedKey = foldedText(wanted);
        bool chosenYet = wantedKey.empty();
        for (const std::string& value : offered) {
            const bool chosen = !chosenYet && foldedText(value) == wantedKey;
            chosenYet = chosenYet || chosen;
            option(value, chosen);
        }
        if (!chosenYet) option(wanted, true);
        html_ += "</select>\n";
    }

    void yearField(const std::optional<std::int32_t>& year) {
        html_ += "<label for=\"year\">Año</label><input id=\"year\" type=\"number\" ";
        html_ += "name=\"year\" inputmode=\"numeric\" value=\"";
        if (year) html_ += std::to_string(*year);
        html_ += "\">\n";
    }

    void endForm(const CatalogueQuery& query) {
        html_ += "<label class=\"check\"><input type=\"checkbox\" name=\"available\" value=\"1\"";
        if (query.availableOnly) html_ += " checked";
        html_ += "> Solo disponibles</label>\n<button type=\"submit\">Buscar</button>\n</form>\n";
    }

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

    void item(const CatalogueItem& item) {
        const std::span<const CatalogueField> fields = fieldsOf(kind_);
        html_ += "<li class=\"item\">\n<h2 class=\"title\">";
        text(item.values.front());
        html_ += item.available ? "</h2>\n<p class=\"state yes\">Disponible"
                                : "</h2>\n<p class=\"state no\">";
        if (!item.available) html_ += shelf_.rented;
        html_ += "</p>\n<dl>";
        for (std::size_t f = 1; f < fields.size(); ++f)
            field(fields[f], item.values[f]);
        html_ += "</dl>\n</li>\n";
    }

    // The list's end, and the links to the pages before and after this one.
    void end(std::int64_t page, std::int64_t pages,
             std::vector<std::pair<std::string_view, std::string>> parameters) {
        html_ += "</ol>\n";
        if (pages > 1) {
            html_ += "<nav class=\"pages\" aria-label=\"Páginas\">";
            parameters.emplace_back("page", "");
            auto pageLink = [&](std::int64_t to, std::string_view rel, std::string_view label) {
                parameters.back().second = to > 1 ? std::to_string(to) : "";
                html_ += "<a rel=\"";
                html_ += rel;
                html_ += "\" href=\"";
                text(linkWith(shelf_.path, parameters));
                html_ += "\">";
                html_ += label;
                html_ += "</a>";
            };
            if (page > 1) pageLink(page - 1, "prev", "Anterior");
            html_ +=
                "<span>Página " + std::to_string(page) + " de " + std::to_string(pages) + "</span>";
            if (page < pages) pageLink(page + 1, "next", "Siguiente");
            html_ += "</nav>\n";
        }
        html_ += "</main>\n</body>\n</html>\n";
    }

    void problem(std::string_view said) {
        html_ += "<h2>";
        text(said);
        html_ += "</h2>\n<p><a href=\"/\">Volver al catálogo</a></p>\n</main>\n</body>\n</html>\n";
    }

    std::string take() { return std::move(html_); }

  private:
    void text(std::string_view value) { appendEscapedHtml(html_, value); }

    // A field of the item's card; an empty one is left out.
    void field(const CatalogueField& field, std::string_view value) {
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

    void navigationLink(const ShelfText& to) {
        html_ += "<a href=\"";
        html_ += to.path;
        html_ += "\"";
        if (onShelf_ && to.path == shelf_.path) html_ += " aria-current=\"page\"";
        html_ += ">";
        html_ += to.heading;
        html_ += "</a>";
    }

    void option(std::string_view value, bool chosen) {
        html_ += "<option value=\"";
        text(value);
        html_ += chosen ? "\" selected>" : "\">";
        text(value);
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
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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
    PageWriter writer(settings, kind);
    writer.begin();
    writer.beginForm(query);
    std::vector<std::pair<std::string_view, std::string>> asked = {{"q", query.words}};
    if (kind == ItemKind::movie) {
        writer.choiceField("genre", "Género", view.choices(CatalogueChoice::genres), query.genre);
        writer.yearField(query.year);
        asked.emplace_back("genre", query.genre);
        asked.emplace_back("year", query.year ? std::to_string(*query.year) : "");
    }
    asked.emplace_back("available", query.availableOnly ? "1" : "");
    writer.endForm(query);
    writer.found(page.total);
    for (const CatalogueItem& item : page.items)
        writer.item(item);
    writer.end(page.page, page.pages, std::move(asked));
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
    json.reserve(512 * page.items.size() + 64);
    appendNumber(json, page.total);
    json += ",\"page\":";
    appendNumber(json, page.page);
    json += ",\"pages\":";
    appendNumber(json, page.pages);
    json += ",\"items\":[";
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        const CatalogueItem& item = page.items[i];
        json += i == 0 ? "{" : ",{";
        for (std::size_t f = 0; f < fields.size(); ++f)
            jsonField(json, fields[f], item.values[f]);
        json += item.available ? "\"available\":true" : "\"available\":false";
        if (!item.shops.empty()) {
            json += ",\"shops\":[";
            for (std::size_t s = 0; s < item.shops.size(); ++s) {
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
