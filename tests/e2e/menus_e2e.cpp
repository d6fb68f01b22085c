// The menus on a real terminal: every menu opened by its key and by a mouse press, the highlight
// moved, and " Salir al Dos" ending the program.
#include <gtest/gtest.h>

#include <thread>

#include "e2e/tmux_session.h"
#include "support/screen_text.h"
#include "support/shop_menus.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// The box's top-left corner stands at its column of row 3.
bool boxOpenAt(TmuxSession& session, int boxLeft) {
    const std::string row = session.row(3);
    std::string prefix;
    for (int i = 1; i < boxLeft; ++i)
        prefix += "░";
    return row.rfind(prefix + "╔", 0) == 0;
}

TEST(Menus, EveryMenuOpensByKeyAndByMouseAndEscCloses) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    for (const ShopMenu& m : kShopMenus) {
        const std::string firstItem(m.items[0]);
        session.keys(std::string("M-") + m.altLetter);
        ASSERT_TRUE(session.waitFor(firstItem)) << m.title;
        EXPECT_TRUE(boxOpenAt(session, m.boxLeft)) << session.row(3);
        session.keys("Escape");
        ASSERT_TRUE(session.waitForRow(5, shadedRow()));

        session.click(m.titleColumn(), 2);
        ASSERT_TRUE(session.waitFor(firstItem)) << "click on column " << m.titleColumn();
        EXPECT_TRUE(boxOpenAt(session, m.boxLeft));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForRow(5, shadedRow()));
    }
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Menus, ArrowsMoveTheHighlightAndSwitchMenus) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Salir al Dos"));
    session.keys("Down");
    // The highlight (white on magenta) moves to " Nuevo juego".
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (session.screen(true).find("\033[97m\033[45m Nuevo juego") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(session.screen(true).find("\033[97m\033[45m Nuevo juego"), std::string::npos)
        << session.screen(true);
    session.keys("Left");
    ASSERT_TRUE(session.waitFor(" Sobre..."));
    session.keys("Right");
    ASSERT_TRUE(session.waitFor(" Nueva pelicula de alquiler"));
    session.keys("Up");
    session.keys("Enter");  // " Salir al Dos"
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Menus, SalirAlDosByMouse) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.click(6, 2);
    ASSERT_TRUE(session.waitFor(" Salir al Dos"));
    session.click(6, 13);
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Menus, TheRightButtonIsNeverAPress) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    // Right button (SGR button 2) pressed and released on "Nuevo".
    session.text("\033[<2;6;2M\033[<2;6;2m");
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Nuevo socio"));
    EXPECT_FALSE(boxOpenAt(session, 1));
    session.keys("Escape");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
