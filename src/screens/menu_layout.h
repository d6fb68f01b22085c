// The fixed layout of the five menus: where each title stands on the menu bar, its highlight,
// its pull-down box and the texts of its five item positions (two positions carry no text).
#pragma once

#include <array>
#include <string_view>

#include "base/cp437.h"

namespace merlanto {

inline constexpr int kMenuCount = 5;
inline constexpr int kItemCount = 5;

struct MenuTitle {
    std::string_view hotLetter;
    std::string_view rest;
    int column;  // where writeMenuTitle starts, on the menu bar
};

struct MenuLayout {
    MenuTitle title;
    std::string_view highlight;  // the title with one leading blank
    int highlightColumn;
    int boxLeft;
    int boxRight;
    int itemColumn;
    std::array<std::string_view, kItemCount> items;  // empty: a position without text
};

inline constexpr int kMenuBarRow = 2;
inline constexpr int kBoxTop = 3;
inline constexpr int kBoxBottom = 15;

// Screen row of item position 0..4.
constexpr int itemRow(int position) {
    return 5 + 2 * position;
}

inline constexpr std::array<MenuLayout, kMenuCount> kMenus = {{
    {{"N", "uevo", 3},
     " Nuevo",
     4,
     1,
     33,
     3,
     {" Nueva pelicula de alquiler", " Nuevo juego", " Calculadora", " Ms Dos Shell",
      " Salir al Dos"}},
    {{"S", "ocio", 18},
     " Socio",
     19,
     12,
     36,
     14,
     {" Nuevo socio", " Buscar socio", " Listar socios", " Borrar todos socios", " Hora "}},
    {{"L", "istar", 35},
     " Listar",
     36,
     28,
     52,
     30,
     {" Listar juegos", " Listar por año"_cp, "", " Listar peliculas", " Buscar pelicula"}},
    {{"C", "ambios", 48},
     " Cambios",
     49,
     40,
     65,
     42,
     {" Alquilar pelicula", " Devolver pelicula", " Cambiar datos pelicula", " Alquilar juego",
      " Devolver juego"}},
    {{"A", "yuda", 68},
     " Ayuda",
     69,
     55,
     79,
     58,
     {" Indice", "", " Uso de los Menus", " Problemas", " Sobre..."}},
}};

inline constexpr std::array<MenuTitle, kMenuCount> kMenuTitles = {
    kMenus[0].title, kMenus[1].title, kMenus[2].title, kMenus[3].title, kMenus[4].title,
};

}  // namespace merlanto
