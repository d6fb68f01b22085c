// The five menus as the shop keeper sees them, written out for the tests rather than read from
// the program's own table, so that the tests check the program against them: each title with
// the letter of its Alt key, where its highlight, its box and its items stand, and the texts of
// its five positions. And the way from the position a menu opens on to an item named by its
// text, for the tests that choose commands as the shop keeper does.
#pragma once

#include <array>
#include <string_view>

namespace merlanto::test {

struct ShopMenu {
    std::string_view title;  // as the menu bar shows it, without blanks
    char altLetter;
    int highlightColumn;  // the highlighted title, with one blank before it, starts here on row 2
    int boxLeft;
    int boxRight;
    int itemColumn;
    std::array<std::string_view, 5> items;  // UTF-8; empty for a position without text

    // A screen column (counted from 1) of the title's letters, one after the highlight's
    // leading blank, and one where a press on any of the items lands.
    constexpr int titleColumn() const { return highlightColumn + 2; }
    constexpr int itemPressColumn() const { return itemColumn + 2; }
};

// In the order of the menu bar. A menu opens with its own number's position highlighted.
inline constexpr std::array<ShopMenu, 5> kShopMenus = {{
    {"Nuevo",
     'n',
     4,
     1,
     33,
     3,
     {" Nueva pelicula de alquiler", " Nuevo juego", " Calculadora", " Ms Dos Shell",
      " Salir al Dos"}},
    {"Socio",
     's',
     19,
     12,
     36,
     14,
     {" Nuevo socio", " Buscar socio", " Listar socios", " Borrar todos socios", " Hora "}},
    {"Listar",
     'l',
     36,
     28,
     52,
     30,
     {" Listar juegos", " Listar por año", "", " Listar peliculas", " Buscar pelicula"}},
    {"Cambios",
     'c',
     49,
     40,
     65,
     42,
     {" Alquilar pelicula", " Devolver pelicula", " Cambiar datos pelicula", " Alquilar juego",
      " Devolver juego"}},
    {"Ayuda", 'a', 69, 55, 79, 58, {" Indice", "", " Uso de los Menus", " Problemas", " Sobre..."}},
}};

// Screen row (counted from 1) of item position 0..4.
constexpr int itemRowOnScreen(int position) {
    return 5 + 2 * position;
}

// A menu and a position of it, found by their texts.
struct MenuChoice {
    int menu = 0;
    int position = 0;

    const ShopMenu& shown() const { return kShopMenus[static_cast<std::size_t>(menu)]; }
    // Arrow presses from the position the menu opens on, the shorter way round: Down as many
    // times as it is positive, Up as many as it is negative.
    int steps() const;
};

// "" names a menu's position without text. Throws std::invalid_argument for a menu or an item
// the shop's menus do not have.
MenuChoice menuChoice(std::string_view menu, std::string_view item);

}  // namespace merlanto::test
