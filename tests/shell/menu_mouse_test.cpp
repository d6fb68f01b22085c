// The menu mouse tests: the exact press areas of titles and items, presses while the button is
// held, and presses through the whole main loop.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "screens/menu_layout.h"
#include "shell/menu_mouse.h"
#include "shell/menu_state.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/shop_menus.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using namespace std::chrono_literals;
using test::Ending;
using test::Key;
using test::ScriptedTerminal;

// Puts the pointer at a cell with the button as asked, as the counter's console would see it.
void pointerAt(ScriptedTerminal& terminal, CounterSession& counter, int column, int row,
               bool down) {
    terminal.mouseMove(column, row);
    if (down) {
        terminal.mousePress();
    } else {
        terminal.mouseRelease();
    }
    counter.console.keyWaiting();
    counter.console.keyWaiting();
}

TEST(MenuMouse, TitleAreasAreTheLettersOfEachTitle) {
    struct Area {
        int first, last;
    };
    const Area areas[] = {{4, 8}, {19, 23}, {36, 41}, {49, 55}, {69, 73}};
    for (int index = 0; index < kMenuCount; ++index) {
        for (int column : {areas[index].first - 1, areas[index].first, areas[index].last,
                           areas[index].last + 1}) {
            ScriptedTerminal terminal;
            test::FreshCounter session(terminal);
            MenuState& menu = session.menu;
            pointerAt(terminal, session.counter, column, 1, true);
            menu.mouseHit = MenuHit::nothing;
            hitTestMenuTitles(session.mouse, session.menu);
            const bool inside = column >= areas[index].first && column <= areas[index].last;
            EXPECT_EQ(menu.mouseHit, inside ? MenuHit::title : MenuHit::nothing)
                << index << " at " << column;
            if (inside) {
                EXPECT_EQ(menu.currentMenu, index);
                EXPECT_EQ(menu.currentItem, index);
            }
        }
    }
}

TEST(MenuMouse, TitlesNeedTheMenuBarRowAndTheLeftButton) {
    ScriptedTerminal terminal;
    test::FreshCounter session(terminal);
    MenuState& menu = session.menu;
    for (auto [row, down] : {std::pair{0, true}, {2, true}, {1, false}}) {
        pointerAt(terminal, session.counter, 6, row, down);
        menu.mouseHit = MenuHit::nothing;
        hitTestMenuTitles(session.mouse, session.menu);
        EXPECT_EQ(menu.mouseHit, MenuHit::nothing) << row << down;
    }
}

TEST(MenuMouse, ItemAreasFollowTheShopsTableNotTheTexts) {
    struct Area {
        int first, last;
    };
    const Area areas[kMenuCount][kItemCount] = {
        {{3, 27}, {3, 13}, {3, 13}, {3, 14}, {3, 14}},
        {{14, 24}, {14, 27}, {14, 25}, {14, 26}, {14, 23}},
        {{30, 42}, {30, 42}, {30, 40}, {30, 44}, {30, 43}},
        {{41, 58}, {41, 60}, {41, 63}, {41, 55}, {41, 55}},
        {{57, 63}, {57, 67}, {57, 74}, {57, 65}, {57, 65}},
    };
    for (int index = 0; index < kMenuCount; ++index) {
        for (int position = 0; position < kItemCount; ++position) {
            const Area area = areas[index][position];
            const int row = 4 + 2 * position;
            for (int column : {area.first - 1, area.first, area.last, area.last + 1}) {
                ScriptedTerminal terminal;
                test::FreshCounter session(terminal);
                MenuState& menu = session.menu;
                selectMenu(menu, index);
                menu.currentItem = static_cast<std::uint8_t>((position + 1) % kItemCount);
                pointerAt(terminal, session.counter, column, row, true);
                menu.mouseHit = MenuHit::nothing;
                hitTestMenuItems(session.mouse, session.menu);
                const bool inside = column >= area.first && column <= area.last;
                EXPECT_EQ(menu.mouseHit, inside ? MenuHit::item : MenuHit::nothing)
                    << "menu " << index << " position " << position << " column " << column;
                EXPECT_EQ(menu.currentItem, inside ? position : (position + 1) % kItemCount);
                EXPECT_EQ(menu.currentMenu, index);
            }
        }
    }
}

TEST(MenuMouse, ItemsBetweenRowsAreNotPressed) {
    ScriptedTerminal terminal;
    test::FreshCounter session(terminal);
    MenuState& menu = session.menu;
    selectMenu(menu, 0);
    for (int row : {3, 5, 7, 9, 11, 13}) {
        pointerAt(terminal, session.counter, 10, row, true);
        menu.mouseHit = MenuHit::nothing;
        hitTestMenuItems(session.mouse, session.menu);
        EXPECT_EQ(menu.mouseHit, MenuHit::nothing) << row;
    }
}

class MenuMouseLoop : public ::testing::Test {
  protected:
    test::RunOutcome run() { return test::runWholeProgram(shop); }

    test::TestFolder folder;
    ScriptedTerminal terminal;
    test::FreshCounter shop{terminal};
    const MenuState& menu = shop.menu;
};

TEST_F(MenuMouseLoop, PressingATitleOpensItsMenu) {
    terminal.click(50, 1);
    run();
    EXPECT_EQ(menu.currentMenu, 3);
    EXPECT_EQ(menu.currentItem, 3);
    EXPECT_EQ(terminal.presented().cell(40, 3).character, 201);
}

TEST_F(MenuMouseLoop, HoldingTheButtonOnATitleReopensItEveryCycle) {
    // Pressed and held: the first opening's two pauses see the pointer stay, the second
    // opening's first pause sees the release.
    terminal.mouseMove(20, 1).mousePress().mouseMove(20, 1).mouseMove(20, 1).mouseRelease();
    run();
    EXPECT_EQ(terminal.slept(), 30ms + 2 * 60ms);
    EXPECT_EQ(menu.currentMenu, 1);
}

TEST_F(MenuMouseLoop, PressingTheOpenTitleMovesTheHighlightBackToItsPosition) {
    terminal.alt('n').key(Key::Down).key(Key::Down).click(5, 1);
    run();
    EXPECT_EQ(menu.currentMenu, 0);
    EXPECT_EQ(menu.currentItem, 0);
}

TEST_F(MenuMouseLoop, APressChoosesThePositionOfTheOpenMenuOnly) {
    // Row 5, column 20: "Nuevo" position 0 while Nuevo is open, although Socio's first item
    // would stand there. The choice runs the new movie entry in its panel.
    terminal.alt('n').key(Key::Down).mouseMove(19, 4).mousePress().mouseRelease();
    run();
    EXPECT_EQ(menu.currentMenu, 0);
    EXPECT_EQ(menu.currentItem, 0);
    EXPECT_EQ(test::rowText(terminal.presented(), 3, 26, 39), "Nueva pelicula");
}

TEST_F(MenuMouseLoop, PressingSalirAlDosEndsWhileTheButtonIsStillDown) {
    terminal.alt('n').mouseMove(3, 12).mousePress();
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(MenuMouseLoop, OnTheFinalLetterOfNuevaPeliculaNothingHappens) {
    terminal.alt('n').mouseMove(28, 4).mousePress().mouseRelease();
    run();
    EXPECT_EQ(terminal.presented().cell(1, 3).character, 201);  // still open
}

// A press counts for the poll cycle that first looks at it: one that no test of that cycle hits
// (a click on the backdrop to bring the terminal window forward, say) is forgotten, and never
// chooses an item of a menu opened afterwards.
TEST_F(MenuMouseLoop, APressThatHitsNothingIsForgotten) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTerminal&)> script;
        int openMenu;  // what the screen must show: this menu open, and no command run
    };
    const Case cases[] = {
        // Under " Salir al Dos" once Nuevo is open.
        {"backdrop then Alt+N", [](ScriptedTerminal& t) { t.click(4, 12).alt('n'); }, 0},
        // Under " Nueva pelicula de alquiler", and under " Nuevo socio".
        {"row 5 then Alt+N", [](ScriptedTerminal& t) { t.click(19, 4).alt('n'); }, 0},
        {"row 5 then Alt+S", [](ScriptedTerminal& t) { t.click(19, 4).alt('s'); }, 1},
        // The click arrives between the two bytes of Alt+N.
        {"backdrop inside Alt+N",
         [](ScriptedTerminal& t) { t.byte(0).click(4, 12).byte(scan::altOf('n')); }, 0},
        // Outside the Nuevo box, where " Alquilar pelicula" stands once Cambios is open.
        {"outside the open box then Right three times",
         [](ScriptedTerminal& t) {
             t.alt('n').click(45, 4).key(Key::Right).key(Key::Right).key(Key::Right);
         },
         3},
    };
    for (const Case& c : cases) {
        test::TestFolder caseFolder;
        ScriptedTerminal fresh;
        c.script(fresh);
        test::FreshCounter freshShop(fresh);
        const auto outcome = test::runWholeProgram(freshShop);
        EXPECT_EQ(outcome.ending, Ending::scriptEnded) << c.name;
        EXPECT_TRUE(fresh.scriptDone()) << c.name;
        EXPECT_EQ(freshShop.menu.currentMenu, c.openMenu) << c.name;
        EXPECT_EQ(freshShop.menu.currentItem, c.openMenu) << c.name;
        // The pull-down's frame, not a command's panel with its dotted corner.
        const int boxLeft = test::kShopMenus[c.openMenu].boxLeft;
        EXPECT_EQ(fresh.presented().cell(boxLeft, 3).character, 201) << c.name;
        EXPECT_EQ(fresh.presented().cell(1, 3).character, c.openMenu == 0 ? 201 : 176) << c.name;
    }
}

// The button went down and up while the pull-down was being drawn, before any poll cycle
// looked: the first cycle still sees the press, where it was made.
TEST_F(MenuMouseLoop, AQuickClickBetweenTwoLooksStillChooses) {
    terminal.mouseMove(3, 12).alt('n').mousePress().mouseRelease();
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(MenuMouseLoop, WithoutAPointingDeviceTheKeyboardAloneDrives) {
    terminal.setMouseButtons(0);
    terminal.alt('a').key(Key::Escape);
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::scriptEnded);
    EXPECT_EQ(shop.mouse.present(), 0);
}

}  // namespace
}  // namespace merlanto
