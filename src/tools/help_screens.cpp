// The help index, the two help pages and the about screen, with their fixed texts and the two
// ways they wait: for a key, or for a key or a click.
#include "tools/help_screens.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/cp437.h"
#include "console/console.h"
#include "console/mouse.h"
#include "screens/drawing.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "screens/screen_frame.h"

namespace merlanto {

namespace {

constexpr std::array<std::string_view, 8> kIndexLines = {
    " ** INDICE ** ",    " ", " 1 --> Uso de los menus", " ",
    " 2 --> Problemas ", " ", " 3 --> Creditos ",        " ",
};

constexpr std::array<std::string_view, 17> kMenuHelpLines = {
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
};

constexpr std::array<std::string_view, 15> kProblemsHelpLines = {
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
};

// The maker's credit line (34 characters) is followed by one more blank on its row; the
// author line is 35 characters.
constexpr std::string_view kMakerCredit = "** TRUV SOFTWARE Madrid 1997-1998 ";
constexpr std::string_view kAuthorCredit = "-- Programado por: TRUV SOFTWARE --";
static_assert(kMakerCredit.size() == 34);
static_assert(kAuthorCredit.size() == 35);

void writeLines(Console& console, std::span<const std::string_view> lines) {
    for (const std::string_view line : lines) {
        console.writeText(line);
        console.endLine();
    }
}

// The key is not taken: it stays waiting and the menu bar acts on it. A press of the left
// button ends the wait wherever the pointer is, but only once the button has been up: the
// press that chose this screen from the pull-down may still hold it, and would otherwise take
// the screen away before it is seen. keyWaiting waits in the terminal and reads what arrived,
// which the button test then looks at, so the loop does not spin.
void waitForKeyOrClick(Console& console, Mouse& mouse) {
    mouse.reset();
    mouse.show();
    mouse.startPollCycle();
    bool buttonWasUp = mouse.leftDown() == 0;
    for (;;) {
        if (console.keyWaiting()) return;
        const bool down = mouse.leftDown() == 1;
        if (down && buttonWasUp) return;
        if (!down) buttonWasUp = true;
    }
}

}  // namespace

void showHelpIndex(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    drawPanel(console, 1, 3, 80, 23, " Ayuda Merlanto ");
    console.setWindow(2, 5, 40, 17);
    writeLines(console, kIndexLines);
    // The choice is kept in 16 bits; a number beyond them is refused and typed again.
    switch (readShortNumberAnswer(console)) {
        case 1:
            console.clearWindow();
            useWholeScreen(console);
            showMenuHelp(counter);
            break;
        case 2:
            console.clearWindow();
            useWholeScreen(console);
            showProblemsHelp(counter);
            break;
        case 3:
            showAbout(counter);
            break;
        default:
            break;
    }
}

void showMenuHelp(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.mouse.hide();
    drawPanel(console, 1, 3, 80, 23, " Ayuda Merlanto -- Uso Menus");
    console.setWindow(2, 4, 77, 22);
    writeLines(console, kMenuHelpLines);
    // The pointer stays hidden: the main loop's close step shows it again.
    console.waitKey();
}

void showProblemsHelp(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.mouse.hide();
    drawPanel(console, 1, 3, 80, 23, " Ayuda Merlanto ");
    console.setWindow(2, 4, 77, 22);
    writeLines(console, kProblemsHelpLines);
    waitForKeyOrClick(console, counter.mouse);
}

void showAbout(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    useWholeScreen(console);
    // A full redraw, so the header shows the date of this moment.
    drawScreenFrame(console);
    drawPlainBackdrop(console);
    drawBackdrop(console);
    drawPanel(console, 5, 5, 60, 12, " Merlanto v1.0 ");
    console.setWindow(7, 7, 59, 12);
    console.writeText(" ");
    console.endLine();
    console.writeText(kMakerCredit);
    console.writeText(" ");
    console.endLine();
    console.writeText(" ");
    console.endLine();
    console.writeText(kAuthorCredit);
    console.endLine();
    console.writeText(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR");
    console.endLine();
    waitForKeyOrClick(console, counter.mouse);
}

}  // namespace merlanto
