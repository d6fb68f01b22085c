// The five menus as the shop uses them, one row per item position: the text the pull-down shows,
// the area a press chooses it by, what the main loop prepares before the command, the title of
// that panel and the command itself. Each menu also has its box and the column of its items; its
// title, on the menu bar and highlighted, is screens/menu_layout.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "screens/counter_session.h"
#include "screens/menu_layout.h"
#include "shell/menu_state.h"

namespace merlanto {

using Command = void (*)(CounterSession&);

enum class Before {
    nothing,      // the command starts in green on black, as the highlight left it
    panel,        // full work panel with the title, pointer hidden around the drawing
    hiddenPanel,  // the same, but the pointer stays hidden until the command returns
    emptyPosition,
    leave,  // " Salir al Dos": the program ends at once
};

// Pointer columns (from 0) of a press area.
struct ColumnRange {
    int first;
    int last;
};

struct MenuItem {
    std::string_view text;  // empty: a position without text
    // The shop's long-standing click area, on the item's row; it does not follow the text.
    ColumnRange area;
    Before before;
    std::string_view panelTitle;
    Command command;  // none for an empty position and for leaving
};

struct MenuLayout {
    int boxLeft;
    int boxRight;
    int itemColumn;
    std::array<MenuItem, kItemCount> items;
};

inline constexpr int kBoxTop = 3;
inline constexpr int kBoxBottom = 15;

// In the order of the menu bar's titles.
extern const std::array<MenuLayout, kMenuCount> kMenus;

// The menu a key byte read on the menu bar opens: Alt with the hot letter of its title, which is
// also the ordinary key whose byte is that scan code (Alt+N or 1, Alt+S, Alt+L or &, Alt+C or
// the full stop, Alt+A). Nothing for any other byte.
std::optional<int> menuOpenedBy(std::uint8_t key);

// Runs the item of (currentMenu, currentItem): what its row prepares, then its command.
void runChosenEntry(CounterSession& counter, const MenuState& menu);

}  // namespace merlanto
