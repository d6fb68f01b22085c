/*
 * Finds a menu and one of its items by text in kShopMenus and turns that pair into the shorter run
 * of arrow presses round the five positions.
 */
#include "support/shop_menus.h"

#include <stdexcept>
#include <string>

namespace merlanto::test {

int MenuChoice::steps() const {
    // Adding 5 keeps the remainder from going negative: menu 4 to position 0 gives 1, one Down.
    // Menu 0 to position 3 gives 3, returned as -2, two Ups.
    const int down = (position - menu + 5) % 5;
    return down <= 2 ? down : down - 5;
}

MenuChoice menuChoice(std::string_view menu, std::string_view item) {
    for (std::size_t m = 0; m < kShopMenus.size(); ++m) {
        if (kShopMenus[m].title != menu) continue;
        const auto& items = kShopMenus[m].items;
        for (std::size_t p = 0; p < items.size(); ++p) {
            if (items[p] == item) return {static_cast<int>(m), static_cast<int>(p)};
        }
        throw std::invalid_argument("no item \"" + std::string(item) + "\" in " +
                                    std::string(menu));
    }
    throw std::invalid_argument("no menu " + std::string(menu));
}

}  // namespace merlanto::test
