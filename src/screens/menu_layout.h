// The menu bar as every screen shows it: the five titles with their hot letters and where they
// stand, in their normal look and highlighted, and the rows of the pull-downs' five item
// positions. What each position holds is the
// menus' own table (shell/menu_table.h).
#pragma once

#include <array>
#include <string_view>

namespace merlanto {

inline constexpr int kMenuCount = 5;
inline constexpr int kItemCount = 5;

struct MenuTitle {
    std::string_view hotLetter;
    std::string_view rest;
    int column;  // where writeMenuTitle starts, on the menu bar
};

inline constexpr int kMenuBarRow = 2;

// Screen row of item position 0..4.
constexpr int itemRow(int position) {
    return 5 + 2 * position;
}

// In menu order: 0 Nuevo, 1 Socio, 2 Listar, 3 Cambios, 4 Ayuda.
inline constexpr std::array<MenuTitle, kMenuCount> kMenuTitles = {{
    {"N", "uevo", 3},
    {"S", "ocio", 18},
    {"L", "istar", 35},
    {"C", "ambios", 48},
    {"A", "yuda", 68},
}};

}  // namespace merlanto
