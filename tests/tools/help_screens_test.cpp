// The help index, the two help pages and the about screen through the scripted terminal: their
// texts and panels, the index choice kept in 16 bits, the key wait and the key-or-click wait
// that leaves its key for the menu bar.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "shell/menu_state.h"
#include "support/command_test.h"
#include "support/screen_text.h"
#include "support/shop_menus.h"
#include "tools/calculator.h"
#include "tools/help_screens.h"

namespace merlanto {
namespace {

using namespace std::chrono_literals;
using test::Ending;
using test::rowText;
using test::ScriptedTerminal;

// What a screen wrote on a row of a panel, from `from` on: the panel's inside holds character
// 0, so the written text (its trailing blanks included) ends at the first 0.
std::string written(const Screen& screen, int row, int from) {
    std::string text;
    for (int column = from; column <= Screen::columns; ++column) {
        // The cell takes the column first and the row second, the reverse of this function's own
        // parameters.
        const std::uint8_t character = screen.cell(column, row).character;
        if (character == 0) break;
        text.push_back(static_cast<char>(character));
    }
    // A row holding one blank gives " " and a row never written gives "", so the two can be told
    // apart in the expected texts.
    return text;
}

// Compares consecutive rows, the first line with firstRow, the next with the row under it. An
// empty string as the last line checks that nothing was written below the text. A wrong row does
// not stop the loop, so one run reports all the rows that differ.
void expectRows(const Screen& screen, int firstRow, int column,
                const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = firstRow + static_cast<int>(i);
        EXPECT_EQ(written(screen, row, column), lines[i]) << "row " << row;
    }
}

bool windowIsWholeScreen(const Console& console) {
    return test::wholeScreenWindow(console.screen());
}

// The value other is what a screen gives when no known title or text is found on it, so an
// unexpected screen fails a comparison with a page instead of passing for one.
enum class Page { index, menus, problems, about, other };

// Tells the pages apart by what differs between them. The index and the problems page carry the
// same title " Ayuda Merlanto " on row 3, so they are known by their text on row 5; the menus page
// has a longer title and the about screen has its title on row 5. The texts read with written()
// must match to their last blank.
Page pageShown(const Screen& screen) {
    if (rowText(screen, 3, 26, 53) == " Ayuda Merlanto -- Uso Menus") return Page::menus;
    if (rowText(screen, 5, 16, 30) == " Merlanto v1.0 ") return Page::about;
    if (written(screen, 5, 2) ==
        " -- Los posibles problemas que se pueden presentar en el programa ")
        return Page::problems;
    if (written(screen, 5, 2) == " ** INDICE ** ") return Page::index;
    return Page::other;
}

// The tests that use the terminal, counter, console and mouse directly share one prepared session.
// Those that loop over cases build a terminal and a session inside the loop, and what SetUp does
// to the pointer does not reach them.
class HelpScreens : public test::CommandTest {
  protected:
    void SetUp() override {
        // As on the menu bar: the pointer shown.
        mouse.reset();
        mouse.show();
    }
};

TEST_F(HelpScreens, IndexShowsItsChoicesInItsPanel) {
    // 4 is a valid number that leads to no page, so the command returns with the index still on
    // the screen to be examined.
    terminal.line("4");
    EXPECT_EQ(test::runCommand(counter, showHelpIndex).ending, Ending::returned);
    const Screen& screen = terminal.presented();
    EXPECT_EQ(screen.cell(1, 3).character, 249);
    EXPECT_EQ(rowText(screen, 3, 26, 41), " Ayuda Merlanto ");
    expectRows(screen, 5, 2,
               {" ** INDICE ** ", " ", " 1 --> Uso de los menus", " ", " 2 --> Problemas ", " ",
                " 3 --> Creditos ", " "});
    // The eight lines of the index fill rows 5 to 12, so the typed answer is echoed on row 13, in
    // the colours of the text.
    EXPECT_EQ(screen.cell(2, 13), (Cell{'4', attributeOf(10, 0)}));
    EXPECT_TRUE(mouse.pointerVisible());
    EXPECT_TRUE(windowIsWholeScreen(console));
}

TEST_F(HelpScreens, IndexChoiceLeadsToItsPage) {
    struct Case {
        const char* typed;
        Page page;
    };
    // "$3" is a number in hexadecimal. 32767 and -32768 are the two ends of the 16-bit range: they
    // are accepted like 4 or 0 and lead to no page.
    const Case cases[] = {
        {"1", Page::menus},  {"2", Page::problems},  {"3", Page::about},
        {"$3", Page::about}, {"4", Page::index},     {"0", Page::index},
        {"-1", Page::index}, {"32767", Page::index}, {"-32768", Page::index},
    };
    for (const Case& c : cases) {
        ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.line(c.typed);
        const auto outcome = test::runCommand(session.counter, showHelpIndex);
        // A page waits for its key, where the script ends; no page returns at once.
        EXPECT_EQ(outcome.ending, c.page == Page::index ? Ending::returned : Ending::scriptEnded)
            << c.typed;
        EXPECT_EQ(pageShown(fresh.presented()), c.page) << c.typed;
        // A number that chooses no page is still an answer within range, so it ends the question
        // without the bell.
        EXPECT_EQ(fresh.bells(), 0) << c.typed;
        if (c.page == Page::index) {
            EXPECT_TRUE(windowIsWholeScreen(session.console)) << c.typed;
        }
    }
}

// The choice is kept in 16 bits: a number beyond them is refused with the bell and typed again,
// instead of its low 16 bits choosing a page (65537 opened the menus page).
TEST_F(HelpScreens, IndexChoiceBeyondSixteenBitsIsRefused) {
    // Cut to 16 bits, 65537, -65535 and $10001 would all be 1, 65538 would be 2, and 196611, which
    // is 3 * 65536 + 3, would be 3. 65536 would be 0, and 32768 and -32769 are the first numbers
    // beyond each end.
    for (const char* typed :
         {"65537", "-65535", "65538", "196611", "65536", "$10001", "32768", "-32769"}) {
        ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        // The 4 answers the repeated question and ends the command. One bell and a finished script
        // together show that the first line was refused once and the second was accepted.
        fresh.line(typed).line("4");
        EXPECT_EQ(test::runCommand(session.counter, showHelpIndex).ending, Ending::returned)
            << typed;
        EXPECT_TRUE(fresh.scriptDone()) << typed;
        EXPECT_EQ(fresh.bells(), 1) << typed;
        // Looks at what was shown along the way as well as at the end, since a page opened for a
        // moment would not be seen on the last screen.
        for (const Screen& seen : fresh.snapshots())
            EXPECT_EQ(pageShown(seen), Page::index) << typed;
    }
}

TEST_F(HelpScreens, NothingOfTheIndexAnswerIsLeftForTheNextQuestion) {
    // "4 7": the 7 is dropped with the rest of the line, so the calculator's first operand is
    // the 0 typed for it and 0, +, 0 ends it.
    terminal.line("4 7");
    // Were the 7 still waiting, it would be taken as the first operand and the lines typed here
    // would each answer the question after their own.
    terminal.line("0").line("+").line("0").byte(' ');
    EXPECT_EQ(test::runCommand(counter, showHelpIndex).ending, Ending::returned);
    EXPECT_EQ(test::runCommand(counter, runCalculator).ending, Ending::returned);
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(HelpScreens, MenuPageShowsItsTextAndIsLeftOnlyByAKey) {
    // This page waits for a key alone, unlike the problems page and the about screen, which a
    // press also ends. The y is there to be left over: the count of events then shows that the
    // wait stopped at the x and took nothing after it.
    terminal.click(40, 12).click(0, 0).byte('x').byte('y');
    EXPECT_EQ(test::runCommand(counter, showMenuHelp).ending, Ending::returned);
    // The clicks went by; only the x was taken.
    EXPECT_EQ(terminal.eventsLeft(), 1u);
    EXPECT_TRUE(windowIsWholeScreen(console));
    // The pointer stays hidden until the main loop's close step.
    EXPECT_FALSE(mouse.pointerVisible());

    const Screen& screen = terminal.snapshots().back();
    EXPECT_EQ(screen.cell(1, 3).character, 249);
    EXPECT_EQ(rowText(screen, 3, 26, 53), " Ayuda Merlanto -- Uso Menus");
    // The lines fill rows 4 to 20, and the empty one at the end checks that row 21 was not
    // written. The line with the ñ is converted to code page 437, where that letter is one byte,
    // because the screen's cells hold such bytes.
    expectRows(screen, 4, 2,
               {
                   "-- Los menus son:Nuevo,Socio,Listar,Cambios y Ayuda.En el menu ",
                   " [Nuevo] se introducen nuevas entradas,peliculas,juegos,y tambien ",
                   " hay un shell al msdos. ",
                   " ",
                   " En el menu [Socio] se crean nuevos socios,se borran,se buscan o se ",
                   " listan,y tambien hay una opcion para saber la hora ",
                   " ",
                   " En el menu [Listar],se listan las peliculas,los juegos,las peliculas",
                   " por año o por codigo."_cp,
                   " ",
                   " En el menu [Cambios] se realizan cambios como alquilar o devolver ",
                   " pelicula o juego.",
                   " ",
                   " Por ultimo,en el menu [Ayuda] esta la ayuda del programa,con un in-",
                   " dice,uso de menus,problemas y creditos",
                   " ",
                   "  PULSE UNA TECLA PARA CONTINUAR ",
                   "",
               });
    EXPECT_EQ(screen.cell(2, 4).attribute, attributeOf(10, 0));
}

TEST_F(HelpScreens, ProblemsPageShowsItsText) {
    terminal.byte('x');
    EXPECT_EQ(test::runCommand(counter, showProblemsHelp).ending, Ending::returned);
    const Screen& screen = terminal.presented();
    EXPECT_EQ(rowText(screen, 3, 26, 41), " Ayuda Merlanto ");
    // Row 4 holds a blank, so the first sentence falls on row 5, where pageShown looks for it. The
    // prompt is on row 18 and row 19 must be unwritten.
    expectRows(screen, 4, 2,
               {
                   " ",
                   " -- Los posibles problemas que se pueden presentar en el programa ",
                   " son de dos tipos,de configuracion y de raton.",
                   " ",
                   " ",
                   " ",
                   " -De Configuracion--> para el correcto funcionamiento,se necesita una",
                   " configuracion minima del config.sys. Debe de tener la siguiente ",
                   " linea: FILES=20,u otro numero superior(p.ej. FILES=50) ",
                   " ",
                   " -De Raton--> para el uso del programa se utiliza el raton y el ",
                   " teclado.El raton debe ser estandar,es decir,no acepta ratones ",
                   " especiales como los PS/2 ",
                   " ",
                   " PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR",
                   "",
               });
    EXPECT_TRUE(windowIsWholeScreen(console));
}

TEST_F(HelpScreens, KeyOrClickWaitLeavesTheKeyWaiting) {
    // Both pages end with the same kind of wait, so each is run through the same steps by its
    // function.
    for (void (*page)(CounterSession&) : {showProblemsHelp, showAbout}) {
        ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.alt('n');
        EXPECT_EQ(test::runCommand(session.counter, page).ending, Ending::returned);
        // The pointer is visible on return, whereas the menus page comes back with it hidden.
        EXPECT_TRUE(session.mouse.pointerVisible());
        EXPECT_TRUE(windowIsWholeScreen(session.console));
        // Both bytes of Alt+N are still there for the menu bar.
        EXPECT_TRUE(session.console.keyWaiting());
        // An extended key arrives as two bytes, a 0 and then its scan code, 49 for Alt+N. Had the
        // page taken the first, the 49 would be read here in its place.
        EXPECT_EQ(session.console.waitKey(), 0);
        EXPECT_EQ(session.console.waitKey(), 49);
    }
}

TEST_F(HelpScreens, KeyOrClickWaitEndsOnAPressAnywhere) {
    for (void (*page)(CounterSession&) : {showProblemsHelp, showAbout}) {
        // The mouse's columns and rows count from 0 and the screen's cells from 1, so {0, 0} and
        // {79, 24} are opposite corners of an 80 by 25 screen. Both lie outside the panel, which
        // shows that the place of the press does not matter.
        for (auto [column, row] : {std::pair{0, 0}, {79, 24}, {40, 12}, {6, 7}}) {
            ScriptedTerminal fresh;
            test::FreshCounter session(fresh);
            // The button goes down and stays down: no release is awaited.
            fresh.mouseMove(column, row).mousePress().byte('x');
            EXPECT_EQ(test::runCommand(session.counter, page).ending, Ending::returned)
                << column << "," << row;
            // The one event left is the x, so the press ended the wait before the script came to
            // the key.
            EXPECT_EQ(fresh.eventsLeft(), 1u) << column << "," << row;
            EXPECT_TRUE(windowIsWholeScreen(session.console));
        }
    }
}

// Neither a move nor a release without a press before it ends the wait: the script runs out while
// the page is still up.
TEST_F(HelpScreens, KeyOrClickWaitIgnoresMovesWithoutAPress) {
    terminal.mouseMove(10, 10).mouseMove(20, 20).mouseRelease().mouseMove(5, 5);
    EXPECT_EQ(test::runCommand(counter, showProblemsHelp).ending, Ending::scriptEnded);
    EXPECT_EQ(pageShown(terminal.presented()), Page::problems);
}

TEST_F(HelpScreens, AboutScreenRedrawsTheFrameWithTodaysDateUnderItsPanel) {
    // The date is fixed so that the heading does not depend on the day of the run; 14 March 2001
    // was a Wednesday, the Miercoles expected below.
    terminal.setClock(2001, 3, 14);
    terminal.byte('x');
    EXPECT_EQ(test::runCommand(counter, showAbout).ending, Ending::returned);
    const Screen& screen = terminal.presented();
    EXPECT_EQ(rowText(screen, 1, 10, 53), " MERLANTO v1.0   Miercoles 14 de Marzo  2001");
    // The panel covers rows 5 to 12, so this line on row 14 and the heading on row 1 belong to the
    // frame around it.
    EXPECT_EQ(rowText(screen, 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_EQ(screen.cell(5, 5).character, 249);
    EXPECT_EQ(screen.cell(60, 5).character, 187);
    EXPECT_EQ(screen.cell(60, 12).character, 188);
    EXPECT_EQ(rowText(screen, 5, 16, 30), " Merlanto v1.0 ");

    EXPECT_EQ(written(screen, 7, 7), " ");
    // The maker's credit, 34 characters, and one more blank on its row.
    const std::string maker = written(screen, 8, 7);
    EXPECT_EQ(maker.size(), 35u) << maker;
    EXPECT_EQ(maker.substr(0, 3), "** ");
    // The credit's own last character is a blank, at index 33, and the extra one follows at index
    // 34, which makes the 35 counted above.
    EXPECT_EQ(maker.substr(33), "  ");
    EXPECT_NE(maker.find("TRUV SOFTWARE"), std::string::npos);
    EXPECT_EQ(written(screen, 9, 7), " ");
    const std::string author = written(screen, 10, 7);
    EXPECT_EQ(author.size(), 35u) << author;
    EXPECT_EQ(author.substr(0, 3), "-- ");
    // Index 32 is where the last three of the 35 characters begin, so the closing dashes must end
    // the row with no blank after them.
    EXPECT_EQ(author.substr(32), " --");
    EXPECT_NE(author.find("TRUV SOFTWARE"), std::string::npos);
    EXPECT_EQ(written(screen, 11, 7), " PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR");
    EXPECT_EQ(screen.cell(7, 8).attribute, attributeOf(10, 0));
    EXPECT_TRUE(windowIsWholeScreen(console));
}

using test::shadedRow;

TEST(HelpFromTheMenu, AltNLeavingTheProblemsPageOrTheAboutScreenOpensNuevo) {
    test::TestFolder folder;
    for (const char* page : {" Problemas", " Sobre..."}) {
        ScriptedTerminal terminal;
        terminal.choose("Ayuda", page).alt('n');
        // The session is made here and handed over, instead of the terminal alone, so that its
        // menu can be examined once the program has stopped.
        test::FreshCounter shop(terminal);
        // The program does not leave by itself: it stops when it asks for input and the script has
        // no more, so the screen presented last is the one it was waiting on.
        EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
        EXPECT_EQ(shop.menu.currentMenu, 0) << page;
        EXPECT_EQ(shop.menu.currentItem, 0) << page;
        EXPECT_EQ(rowText(terminal.presented(), 5, 3, 29), " Nueva pelicula de alquiler") << page;
    }
}

TEST(HelpFromTheMenu, AClickLeavesTheAboutScreenForTheMenuBar) {
    test::TestFolder folder;
    ScriptedTerminal terminal;
    terminal.choose("Ayuda", " Sobre...").click(70, 20);
    test::FreshCounter shop(terminal);
    EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
    // The click has closed the about screen before the script ends, so that it was ever open can
    // be told only from the snapshots.
    bool aboutShown = false;
    for (const Screen& screen : terminal.snapshots()) {
        if (pageShown(screen) == Page::about) aboutShown = true;
    }
    EXPECT_TRUE(aboutShown);
    // Closed: the backdrop repainted over the panel, no title highlighted, no pull-down.
    const Screen& screen = terminal.presented();
    // Row 5 held the top edge of the about panel and is also where the first item of an open menu
    // stands, so this one row being backdrop rules out both.
    EXPECT_EQ(rowText(screen, 5, 1, 80), shadedRow());
    EXPECT_EQ(rowText(screen, 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_EQ(rowText(screen, 2, 68, 76), "  Ayuda  ");
    // The title's text is the same whether or not it is highlighted, so the colour has to be
    // compared.
    EXPECT_NE(screen.cell(70, 2).attribute, attributeOf(2, 4));
    EXPECT_TRUE(shop.mouse.pointerVisible());
}

TEST(HelpFromTheMenu, ThePressThatChoseAPageDoesNotTakeItAway) {
    test::TestFolder folder;
    // Positions 3 and 4 of the Ayuda menu are the two pages that a press can close, so they are
    // the ones where the press that chose them could count twice.
    for (int position : {3, 4}) {
        ScriptedTerminal terminal;
        // The button goes down on the item, moves a little while held, and comes up: the page
        // stays until a new press or a key.
        terminal.alt('a')
            .mouseMove(60, test::itemRowOnScreen(position) - 1)
            .mousePress()
            .mouseMove(61, test::itemRowOnScreen(position) - 1)
            .mouseRelease();
        EXPECT_EQ(test::runWholeProgram(terminal).ending, Ending::scriptEnded);
        // The move with the button held and the release have both been read by now, and the page
        // checked next is still on the screen.
        EXPECT_TRUE(terminal.scriptDone());
        EXPECT_EQ(pageShown(terminal.presented()), position == 3 ? Page::problems : Page::about)
            << position;
    }
}

TEST(HelpFromTheMenu, MenusPageFromTheIndexLooksAsFromTheMenu) {
    test::TestFolder folder;
    ScriptedTerminal fromIndex;
    fromIndex.choose("Ayuda", " Indice").line("1");
    EXPECT_EQ(test::runWholeProgram(fromIndex).ending, Ending::scriptEnded);
    ScriptedTerminal fromMenu;
    fromMenu.choose("Ayuda", " Uso de los Menus");
    EXPECT_EQ(test::runWholeProgram(fromMenu).ending, Ending::scriptEnded);

    // Two equal screens could both be the wrong one, so the page is identified before the cells
    // are compared.
    EXPECT_EQ(pageShown(fromIndex.presented()), Page::menus);
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            // Cells are equal when both character and attribute are, so a remnant of the index
            // panel under the menus page would show up here, even one that differs only in colour.
            EXPECT_EQ(fromIndex.presented().cell(column, row),
                      fromMenu.presented().cell(column, row))
                << column << "," << row;
        }
    }
}

TEST(HelpFromTheMenu, IndexLeadsToEachPageAndBackToTheMenuBar) {
    test::TestFolder folder;
    const std::pair<const char*, Page> choices[] = {
        {"1", Page::menus}, {"2", Page::problems}, {"3", Page::about}};
    for (auto [typed, page] : choices) {
        ScriptedTerminal terminal;
        // The menus page takes the x, while the other two close on it and leave it for the menu
        // bar. It opens nothing there: the last screen has plain backdrop on row 5.
        terminal.choose("Ayuda", " Indice").line(typed).byte('x');
        test::FreshCounter shop(terminal);
        EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
        bool shown = false;
        for (const Screen& screen : terminal.snapshots()) {
            if (pageShown(screen) == page) shown = true;
        }
        EXPECT_TRUE(shown) << typed;
        EXPECT_EQ(rowText(terminal.presented(), 5, 1, 80), shadedRow()) << typed;
        EXPECT_TRUE(windowIsWholeScreen(shop.console)) << typed;
    }
}

}  // namespace
}  // namespace merlanto
