// The main loop through the scripted terminal: the menu-bar bytes, opening, switching, choosing,
// closing and the three ways out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "shell/menu_state.h"
#include "shell/menu_table.h"
#include "support/isolated_run.h"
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
using test::kShopMenus;
using test::rowText;
using test::ScriptedTerminal;
using test::TestFolder;

// attributeOf takes the foreground first, so this is green on red, the colours highlightMenuTitle
// leaves set after drawing the title of an open menu.
constexpr std::uint8_t kHighlightedTitle = attributeOf(2, 4);

// The menu state a whole run of the program on the terminal leaves behind.
MenuState menuAfterRun(ScriptedTerminal& terminal) {
    // The menu is returned by value, since the counter that owns it ends with this function.
    test::FreshCounter fresh(terminal);
    test::runWholeProgram(fresh);
    return fresh.menu;
}

// Members are built from top to bottom: the folder comes first, so that the files the program
// names without a path land in it, then the terminal that the counter is built on, and last a
// reference into that counter. Reordering them would leave the counter on an unbuilt terminal.
class MainLoop : public ::testing::Test {
  protected:
    test::RunOutcome run() { return test::runWholeProgram(shop); }
    const Screen& screen() { return terminal.presented(); }
    // The menu whose title shows highlighted on the menu bar, or -1.
    int highlightedTitle() {
        int found = -1;
        for (int menuIndex = 0; menuIndex < 5; ++menuIndex) {
            // The highlight starts on a blank cell, so the title's first letter, one column
            // further right, is the one looked at. Should several titles be highlighted, the
            // rightmost menu's index is returned.
            const int column = kShopMenus[menuIndex].highlightColumn;
            if (screen().cell(column + 1, 2).attribute == kHighlightedTitle) found = menuIndex;
        }
        return found;
    }
    TestFolder folder;
    ScriptedTerminal terminal;
    test::FreshCounter shop{terminal};
    const MenuState& menu = shop.menu;
};

TEST_F(MainLoop, StartUpCreatesTheThreeFilesAndDrawsTheFirstScreen) {
    // The script is empty, so the run ends with scriptEnded as soon as the program asks for a
    // first key.
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::scriptEnded);
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"}) {
        ASSERT_TRUE(std::filesystem::exists(name)) << name;
        EXPECT_EQ(std::filesystem::file_size(name), 0u) << name;
    }
    EXPECT_EQ(rowText(screen(), 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_EQ(rowText(screen(), 1, 10, 24), " MERLANTO v1.0 ");
    EXPECT_EQ(shop.console.screen().attribute(), attributeOf(10, 0));
}

TEST_F(MainLoop, ExistingFilesAreLeftByteForByte) {
    // These contents are arbitrary filler, 2869 bytes here and 3 in the members' file, to show
    // that start-up neither truncates nor rewrites a file it finds. The games' file is left out on
    // purpose and must still be created, empty.
    test::writeFileBytes("nuevas.mto", std::vector<std::uint8_t>(1431 * 2 + 7, 0xAB));
    test::writeFileBytes("socios.mto", {1, 2, 3});
    run();
    EXPECT_EQ(test::readFileBytes("nuevas.mto"), std::vector<std::uint8_t>(1431 * 2 + 7, 0xAB));
    EXPECT_EQ(test::readFileBytes("socios.mto"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::filesystem::file_size("juegos.mto"), 0u);
}

// A folder this user may not add a file to, its record files writable: the counter says at
// start that no history can be made, and works on without one.
TEST_F(MainLoop, AFolderThatTakesNoHistoryFileIsToldAtStart) {
    // The record files have to exist before the folder loses its write permission, because nothing
    // can be created in it afterwards.
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"})
        test::writeFileBytes(name, {});
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    // The body runs in a child process and reports by text: "done" when it reaches its end,
    // something else when it throws. That is why it throws where other tests use EXPECT.
    const std::string outcome = test::outcomeInChild([] {
        test::obeyFilePermissions();
        ScriptedTerminal child;
        // This Enter answers the notice, so that the first screen can come back for the last
        // check. The menu bar would ignore it.
        child.byte('\r');
        if (test::runWholeProgram(child).ending != Ending::scriptEnded)
            throw std::runtime_error("the program ended");
        bool told = false;
        // By the end of the run the notice is gone again, so every screen shown on the way is
        // searched, and both of its rows must stand on the same one.
        for (const Screen& shown : child.snapshots()) {
            told = told ||
                   (rowText(shown, 6, 3, 47) == " No se puede crear el historial merlanto.log:" &&
                    rowText(shown, 7, 3, 35) == " los cambios no quedaran anotados");
        }
        if (!told) throw std::runtime_error("no notice");
        if (rowText(child.presented(), 14, 24, 41) != "* MERLANTO  v1.0 *")
            throw std::runtime_error("the first screen is not back");
    });
    ::chmod(folder.path().c_str(), 0755);
    // A skip leaves the test at this point, so it has to come after the folder's permissions are
    // put back.
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
    EXPECT_FALSE(std::filesystem::exists("merlanto.log"));
}

// With the history file there, the same folder gets no notice: the history is kept.
TEST_F(MainLoop, AFolderWithItsHistoryFileGetsNoNotice) {
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto", "merlanto.log"})
        test::writeFileBytes(name, {});
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const std::string outcome = test::outcomeInChild([] {
        test::obeyFilePermissions();
        ScriptedTerminal child;
        test::runWholeProgram(child);
        // No screen of the whole run may carry the notice; looking at the last one alone would
        // miss a notice that came and went.
        for (const Screen& shown : child.snapshots()) {
            if (rowText(shown, 6, 3, 47) == " No se puede crear el historial merlanto.log:")
                throw std::runtime_error("a notice");
        }
    });
    ::chmod(folder.path().c_str(), 0755);
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
}

TEST_F(MainLoop, MenuBarBytesOpenTheirMenusOnTheirOwnPosition) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int menuIndex;
    };
    // Each menu is tried with the two bytes of its Alt key and with the second byte alone: '1' is
    // 49, '&' is 38 and '.' is 46. The leading 0 therefore plays no part in the choice.
    const Case cases[] = {
        {{0, 49}, 0}, {{'1'}, 0},   {{0, 31}, 1}, {{31}, 1},    {{0, 38}, 2},
        {{'&'}, 2},   {{0, 46}, 3}, {{'.'}, 3},   {{0, 30}, 4}, {{30}, 4},
    };
    for (const Case& c : cases) {
        ScriptedTerminal fresh;
        for (std::uint8_t b : c.bytes)
            fresh.byte(b);
        const MenuState after = menuAfterRun(fresh);
        EXPECT_EQ(after.currentMenu, c.menuIndex);
        // A menu opens on the position that has its own index: byte 38 opens menu 2 with item 2
        // current.
        EXPECT_EQ(after.currentItem, c.menuIndex);
        const int column = kShopMenus[c.menuIndex].highlightColumn;
        EXPECT_EQ(fresh.presented().cell(column + 1, 2).attribute, kHighlightedTitle)
            << "menu " << c.menuIndex;
    }
}

// The menu table alone says which byte opens which menu: only the five above open one.
TEST(MenuKeys, OnlyTheTitlesHotLettersOpenAMenu) {
    const std::map<int, int> opening = {{49, 0}, {31, 1}, {38, 2}, {46, 3}, {30, 4}};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte) {
        const std::optional<int> opened = menuOpenedBy(static_cast<std::uint8_t>(byte));
        const auto expected = opening.find(byte);
        if (expected == opening.end()) {
            EXPECT_FALSE(opened.has_value()) << byte;
        } else {
            // An empty optional compares unequal to any number, so a byte that opens nothing fails
            // here without being dereferenced.
            EXPECT_EQ(opened, expected->second) << byte;
        }
    }
}

TEST_F(MainLoop, OtherBytesOnTheMenuBarDoNothing) {
    // A plain letter, the two bytes of the Up arrow, Enter, Escape, and '2', the neighbour of the
    // '1' that opens menu 0.
    terminal.byte('n').byte(0).byte(72).byte(13).byte(27).byte('2');
    EXPECT_EQ(run().ending, Ending::scriptEnded);
    EXPECT_EQ(highlightedTitle(), -1);
    // Columns 1 to 10 of row 5 would be covered by the first menu's box if it had opened.
    EXPECT_EQ(rowText(screen(), 5, 1, 10), "░░░░░░░░░░");
}

TEST_F(MainLoop, AltEAndCtrlREndRightAfterStartUpInWhiteOnBlack) {
    // Byte 18 is both Ctrl+R and the second byte of Alt+E, so the two keys differ only by the
    // leading 0.
    for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{0, 18}, {18}}) {
        ScriptedTerminal fresh;
        for (std::uint8_t b : bytes)
            fresh.byte(b);
        const auto outcome = test::runWholeProgram(fresh);
        EXPECT_EQ(outcome.ending, Ending::exited);
        EXPECT_EQ(outcome.status, 0);
        // Two opposite corners stand for the whole cleared screen.
        EXPECT_EQ(fresh.presented().cell(1, 1), (Cell{' ', attributeOf(15, 0)}));
        EXPECT_EQ(fresh.presented().cell(80, 25), (Cell{' ', attributeOf(15, 0)}));
    }
}

TEST_F(MainLoop, LeavingAfterAClosedPullDownClearsInWhiteOnBlue) {
    terminal.alt('n').key(Key::Escape).alt('e');
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::exited);
    // Closing the pull-down leaves blue as the background, and the clearing on the way out uses
    // it; without an opened menu the same exit clears in black.
    EXPECT_EQ(screen().cell(40, 12), (Cell{' ', attributeOf(15, 1)}));
}

TEST_F(MainLoop, SalirAlDosEndsAtOnceWithoutTheCloseStep) {
    // Nuevo opens on position 0, so a single Up wraps to position 4, the exit item.
    terminal.alt('n').key(Key::Up).key(Key::Enter);
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
    // Start-up backdrop and the two of the opening; a close step would add a fourth.
    EXPECT_EQ(terminal.slept(), 90ms);
    EXPECT_EQ(screen().cell(1, 1), (Cell{' ', attributeOf(15, 0)}));
}

TEST_F(MainLoop, LeftAndRightWrapAroundTheFiveMenus) {
    struct Case {
        char menuKey;
        Key arrow;
        int opened;
    };
    // Both ends are covered: Left from menu 0 gives 4, and Right from menu 4 gives 0.
    const Case cases[] = {
        {'n', Key::Left, 4}, {'n', Key::Right, 1}, {'s', Key::Left, 0}, {'l', Key::Right, 3},
        {'c', Key::Left, 2}, {'a', Key::Right, 0}, {'a', Key::Left, 3},
    };
    for (const Case& c : cases) {
        ScriptedTerminal fresh;
        fresh.alt(c.menuKey).key(c.arrow);
        const MenuState after = menuAfterRun(fresh);
        EXPECT_EQ(after.currentMenu, c.opened) << c.menuKey;
        EXPECT_EQ(after.currentItem, c.opened) << c.menuKey;
        // The arrow is used up by the switch and does not stay behind as the last key of the newly
        // opened menu.
        EXPECT_EQ(after.lastKey, 0);
    }
}

TEST_F(MainLoop, CapitalLettersHPKMActAsTheArrows) {
    // The capitals have the codes of the arrows' second bytes: H is 72, P 80, K 75 and M 77.
    // Cambios opens on item 3, so two H lead to 1, while two P go to 4 and wrap to 0.
    terminal.alt('c').byte('H').byte('H');
    run();
    EXPECT_EQ(menu.currentItem, 1);
    ScriptedTerminal down;
    down.alt('c').byte('P').byte('P');
    EXPECT_EQ(menuAfterRun(down).currentItem, 0);
    ScriptedTerminal left;
    left.alt('c').byte('K');
    EXPECT_EQ(menuAfterRun(left).currentMenu, 2);
    ScriptedTerminal right;
    right.alt('c').byte('M');
    EXPECT_EQ(menuAfterRun(right).currentMenu, 4);
}

TEST_F(MainLoop, UpAndDownWrapAtBothEnds) {
    terminal.alt('n').key(Key::Up);
    run();
    EXPECT_EQ(menu.currentItem, 4);
    ScriptedTerminal down;
    down.alt('a').key(Key::Down);
    EXPECT_EQ(menuAfterRun(down).currentItem, 0);
}

TEST_F(MainLoop, TheZeroOfAnArrowAloneChangesNothing) {
    terminal.alt('s').byte(0);
    run();
    EXPECT_EQ(menu.currentItem, 1);
    EXPECT_EQ(menu.lastKey, 0);
}

TEST_F(MainLoop, MenuKeysDoNothingInAnOpenPullDown) {
    // Byte 31 and '1' would each open a menu from the bar, but with Nuevo open they are ignored.
    terminal.alt('n').alt('s').byte('1');
    run();
    EXPECT_EQ(menu.currentMenu, 0);
    EXPECT_EQ(highlightedTitle(), 0);
}

TEST_F(MainLoop, EscapeRepaintsRows2To23Only) {
    terminal.alt('c').key(Key::Escape);
    run();
    ScriptedTerminal untouched;
    test::runWholeProgram(untouched);
    for (int column = 1; column <= 80; ++column) {
        for (int row : {1, 24, 25}) {
            EXPECT_EQ(screen().cell(column, row), untouched.presented().cell(column, row));
        }
        // Row 2 is left out of this comparison with a run that opened nothing; the checks after
        // the loop look at its highlight and the text of one title instead.
        for (int row = 3; row <= 23; ++row) {
            EXPECT_EQ(screen().cell(column, row), untouched.presented().cell(column, row));
        }
    }
    EXPECT_EQ(highlightedTitle(), -1);
    // One pause for the start-up backdrop, two for the opening and one for the close step.
    EXPECT_EQ(terminal.slept(), 30ms + 60ms + 30ms);
    EXPECT_EQ(rowText(screen(), 2, 48, 58), "  Cambios  ");
}

TEST_F(MainLoop, EmptyPositionsOnlyCloseAfterAMillisecond) {
    // Listar is menu 2 and opens on position 2, which is empty, so Enter needs no arrow before it.
    terminal.alt('l').key(Key::Enter);
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::scriptEnded);
    EXPECT_EQ(terminal.slept(), 30ms + 60ms + 1ms + 30ms);
    EXPECT_EQ(highlightedTitle(), -1);
    ScriptedTerminal ayuda;
    // Ayuda opens on position 4: the first Down wraps to 0 and the second reaches the empty
    // position 1. The total sleep equals Listar's, so moving the highlight costs no pause.
    ayuda.alt('a').key(Key::Down).key(Key::Down).key(Key::Enter);
    EXPECT_EQ(test::runWholeProgram(ayuda).ending, Ending::scriptEnded);
    EXPECT_EQ(ayuda.slept(), 30ms + 60ms + 1ms + 30ms);
}

// Mouse cells count from 0, so row 8 is screen row 9, where position 2 stands. Alt+E does not
// leave an open pull-down by itself; it stays in lastKey, which a mouse press does not overwrite,
// until the close step finds it.
TEST_F(MainLoop, AltEInAPullDownEndsTheProgramAfterAnItemPress) {
    // Listar, position 2 (empty) chosen with the mouse after Alt+E: the close step leaves.
    terminal.alt('l').alt('e').mouseMove(31, 8).mousePress();
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(MainLoop, AKeyAfterAltEInAPullDownCancelsIt) {
    // Alt+E counts only while it is the last key. Down takes its place, so the close step after
    // Escape returns to the menu bar, which then reads the 'x'.
    terminal.alt('l').alt('e').key(Key::Down).key(Key::Escape).byte('x');
    const auto outcome = run();
    EXPECT_EQ(outcome.ending, Ending::scriptEnded);
}

TEST_F(MainLoop, EnterAfterAltEReplacesIt) {
    // Enter replaces Alt+E in lastKey, so the program goes on.
    terminal.alt('l').alt('e').key(Key::Enter).byte('x');
    // The chosen position is the same empty one as in the mouse test, so the way of choosing it
    // alone decides between leaving and going on.
    EXPECT_EQ(run().ending, Ending::scriptEnded);
}

}  // namespace
}  // namespace merlanto
