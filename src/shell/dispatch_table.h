// Which command each position of each menu runs, and what the main loop draws before it.
#pragma once

#include <array>
#include <string_view>

#include "screens/menu_layout.h"

namespace merlanto {

using Command = void (*)();

enum class Before {
    nothing,      // the command starts in green on black, as the highlight left it
    panel,        // full work panel with the title, pointer hidden around the drawing
    hiddenPanel,  // the same, but the pointer stays hidden until the command returns
    emptyPosition,
    leave,  // " Salir al Dos": the program ends at once
};

struct DispatchEntry {
    Before before = Before::nothing;
    std::string_view panelTitle;
    Command command = nullptr;  // none for an empty position and for leaving
};

extern const std::array<std::array<DispatchEntry, kItemCount>, kMenuCount> kDispatchTable;

// Runs the entry of (currentMenu, currentItem): its panel, then its command.
void runChosenEntry();

}  // namespace merlanto
