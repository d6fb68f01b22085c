// A whole day at the counter in one run of the program, from an empty folder: movies, games
// and members recorded, rented, returned, searched, changed and listed; the calculator, the
// clock, the help pages, the about screen and the shell; all members deleted; leaving. Every
// menu entry is chosen once by keyboard and once by a mouse press. Afterwards the three files
// hold exactly what the day should have left, and a second start shows the same data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Where each menu is on screen: a column of its title's letters, the column where its item
// presses land (counted from 1), and the text of its first item, which shows it is open.
struct MenuOnScreen {
    const char* altKey;
    int titleColumn;
    int itemColumn;
    const char* firstItem;
};

const MenuOnScreen kMenus[] = {
    {"M-n", 6, 5, " Nueva pelicula de alquiler"},
    {"M-s", 21, 16, " Nuevo socio"},
    {"M-l", 38, 32, " Listar juegos"},
    {"M-c", 51, 44, " Alquilar pelicula"},
    {"M-a", 71, 60, " Indice"},
};

enum class By { keyboard, mouse };

// Opens menu `menuIndex` and chooses its position `position`, by keys or by presses. A menu
// opens on its own position, so the keyboard walks Down from there.
void choose(TmuxSession& session, int menuIndex, int position, By by) {
    const MenuOnScreen& m = kMenus[menuIndex];
    if (by == By::keyboard) {
        session.keys(m.altKey);
        ASSERT_TRUE(session.waitFor(m.firstItem));
        for (int step = 0; step < (position - menuIndex + 5) % 5; ++step)
            session.keys("Down");
        session.keys("Enter");
    } else {
        session.click(m.titleColumn, 2);
        ASSERT_TRUE(session.waitFor(m.firstItem));
        session.click(m.itemColumn, 5 + 2 * position);
    }
}

void answers(TmuxSession& session, const std::vector<std::pair<std::string, std::string>>& qa) {
    for (const auto& [question, answer] : qa) {
        ASSERT_TRUE(session.waitFor(question)) << question;
        session.line(answer);
    }
}

void enterMovie(TmuxSession& session, By by, const std::vector<std::string>& a) {
    choose(session, 0, 0, by);
    answers(session, {{" Escriba el nombre de la nueva pelicula", a[0]},
                      {" Escriba el año de produccion", a[1]},
                      {" Escriba el genero:", a[2]},
                      {" Escriba la duracion:", a[3]},
                      {" Escriba el director:", a[4]},
                      {" Escriba los interpretes", a[5]},
                      {"  4--> Todos los publicos", a[6]}});
    if (a[6] == "5") answers(session, {{" Elija 1,2,3 o 4 Eliga", a[7]}});
    answers(session, {{" Escriba la cantidad de peliculas:", a[8]},
                      {" Escriba el codigo:", a[9]},
                      {" Escriba el precio de la pelicula", a[10]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

void enterGame(TmuxSession& session, By by, const std::vector<std::string>& a) {
    choose(session, 0, 1, by);
    answers(session, {{" Escriba el nombre del nuevo juego:", a[0]},
                      {" Escriba la consola:", a[1]},
                      {" Escriba el precio:", a[2]},
                      {" Escriba la cantidad:", a[3]},
                      {" Escriba el codigo del juego:", a[4]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

void enterMember(TmuxSession& session, By by, const std::vector<std::string>& a) {
    choose(session, 1, 0, by);
    answers(session, {{" Escriba el nombre completo del nuevo socio", a[0]},
                      {" Escriba su D.N.I.", a[1]},
                      {" Escriba su direccion", a[2]},
                      {" Escriba su numero de telefono", a[3]},
                      {" Escriba el codigo de socio", a[4]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

void rentMovie(TmuxSession& session, By by, const std::string& code, const std::string& title,
               const std::string& member) {
    choose(session, 3, 0, by);
    answers(session, {{"Introduzca el n° de pelicula a alquilar", code}});
    ASSERT_TRUE(session.waitFor(" ¿Alquilar? (S/N)"));
    session.text("s");
    answers(session, {{"Introduzca el codigo de socio", member}});
    ASSERT_TRUE(session.waitFor("¿Alquilar la pelicula " + title));
    session.line("s");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    // One key for the member's page, one for the end of the member step.
    session.keys("Space Space");
    ASSERT_TRUE(session.waitFor("Alquilada Pelicula alquilada"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Runs a command that asks one number and then shows `shown` until a key is pressed.
void askAndSee(TmuxSession& session, int menuIndex, int position, By by,
               const std::string& question, const std::string& answer, const std::string& shown,
               const char* key = "Space") {
    choose(session, menuIndex, position, by);
    answers(session, {{question, answer}});
    ASSERT_TRUE(session.waitFor(shown)) << shown;
    session.keys(key);
    ASSERT_TRUE(session.waitForMenusClosed());
}

void changeStatus(TmuxSession& session, int position, By by, const std::string& question,
                  const std::string& code, const std::string& asked, const std::string& done) {
    choose(session, 3, position, by);
    answers(session, {{question, code}});
    if (!asked.empty()) {
        ASSERT_TRUE(session.waitFor(asked));
        session.text("s");
    }
    ASSERT_TRUE(session.waitFor(done)) << done;
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
}

MovieRecord movie(const char* title, std::int32_t rating, std::int32_t code, std::int32_t year,
                  std::int32_t renter, std::int32_t price, std::int32_t returnDate,
                  const char* cast, const char* director, const char* duration,
                  const char* quantity, const char* genre, const char* status) {
    MovieRecord m;
    m.rating = rating;
    m.code = code;
    m.year = year;
    m.renterCode = renter;
    m.price = price;
    m.returnDate = returnDate;
    m.cast.assign(cast);
    m.director.assign(director);
    m.duration.assign(duration);
    m.quantity.assign(quantity);
    m.title.assign(title);
    m.genre.assign(genre);
    m.status.assign(status);
    return m;
}

GameRecord game(const char* name, const char* console, std::int16_t code, std::int16_t price,
                std::int16_t quantity, const char* status) {
    GameRecord g;
    g.name.assign(name);
    g.console.assign(console);
    g.code = code;
    g.price = price;
    g.quantity = quantity;
    g.status.assign(status);
    return g;
}

template <class Record>
std::vector<std::uint8_t> bytesOf(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) {
        const auto encoded = r.encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

TEST(DayAtTheCounter, EveryEntryByKeyboardAndByMouseLeavesTheRightFiles) {
    TestFolder folder;
    SessionOptions options;
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    {
        TmuxSession session(folder.path(), options);
        ASSERT_TRUE(session.waitForMenuBar());
        for (const char* name : {"nuevas.mto", "juegos.mto", "socios.mto"}) {
            EXPECT_EQ(std::filesystem::file_size(folder.path() / name), 0u) << name;
        }

        // Morning, by keyboard.
        enterMovie(session, By::keyboard,
                   {"Titanic", "1997", "Drama", "195 min", "James Cameron", "Kate Winslet", "5",
                    "2", "3", "7", "300"});
        enterGame(session, By::keyboard, {"Tetris", "Game Boy", "25", "3", "7"});
        enterMember(session, By::keyboard,
                    {"Ana Muñoz", "12345678", "Calle Mayor 1", "915551234", "15"});
        rentMovie(session, By::keyboard, "7", "Titanic", "15");

        choose(session, 2, 3, By::keyboard);  // " Listar peliculas"
        ASSERT_TRUE(session.waitFor("Alquilada a  : 15"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());

        changeStatus(session, 1, By::keyboard, "Introduzca el n° de pelicula a devolver", "7",
                     " ¿Devolver? (S/N)", "Disponible Pelicula devuelta");
        changeStatus(session, 3, By::keyboard, "Introduzca el n° de juego a alquilar", "7",
                     " ¿Alquilar? (S/N)", "Alquilado");

        choose(session, 2, 0, By::keyboard);  // " Listar juegos"
        ASSERT_TRUE(session.waitFor(" Estado  : Alquilado"));
        session.keys("Enter");
        ASSERT_TRUE(session.waitForMenusClosed());

        changeStatus(session, 4, By::keyboard, "Introduzca el n° de juego a devolver", "7",
                     " ¿Devolver? (S/N)", " Juego devuelto");
        askAndSee(session, 2, 4, By::keyboard, "Introduzca el codigo de pelicula a buscar", "7",
                  " Estado     : Disponible");

        choose(session, 3, 2, By::keyboard);  // " Cambiar datos pelicula"
        answers(session, {{"Introduzca el codigo de pelicula a modificar", "7"}});
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        answers(session, {{" 8-> Cantidad, 9-> Precio", "10"},
                          {" Escriba la fecha de retorno de la pelicula", "19980301"}});
        ASSERT_TRUE(session.waitForMenusClosed());

        askAndSee(session, 2, 1, By::keyboard, "Introduzca el año", "1997",
                  " Fecha vuelta: 19980301");
        askAndSee(session, 1, 1, By::keyboard, "Introduzca el D.N.I. del socio a buscar",
                  "12345678", " Nombre     : Ana Muñoz");

        choose(session, 1, 2, By::keyboard);  // " Listar socios"
        ASSERT_TRUE(session.waitFor(" Nombre     : Ana Muñoz"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 1, 4, By::keyboard);  // " Hora "
        ASSERT_TRUE(session.waitFor("LA HORA ES--> "));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 0, 2, By::keyboard);  // " Calculadora"
        answers(session,
                {{"Operando 1: ", "6"}, {"Operacion(+,-,x,:) ", "x"}, {"Operando 2: ", "7"}});
        ASSERT_TRUE(session.waitFor("Resultado: 42"));
        session.keys("Space");
        answers(session,
                {{"Operando 1: ", "0"}, {"Operacion(+,-,x,:) ", "+"}, {"Operando 2: ", "0"}});
        ASSERT_TRUE(session.waitFor("Resultado: 0"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 4, 0, By::keyboard);  // " Indice"
        answers(session, {{" 3 --> Creditos", "1"}});
        ASSERT_TRUE(session.waitFor(" Ayuda Merlanto -- Uso Menus"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 2, By::keyboard);  // " Uso de los Menus"
        ASSERT_TRUE(session.waitFor("  PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 3, By::keyboard);  // " Problemas"
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 4, By::keyboard);  // " Sobre..."
        ASSERT_TRUE(session.waitFor("-- Programado por: TRUV SOFTWARE --"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 0, 3, By::keyboard);  // " Ms Dos Shell"
        ASSERT_TRUE(session.waitForRow(2, "tienda$"));
        session.line("echo en la tienda");
        ASSERT_TRUE(session.waitFor("en la tienda"));
        session.line("exit");
        ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 1, 3, By::keyboard);  // " Borrar todos socios", answered no
        ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
        session.text("n");
        ASSERT_TRUE(session.waitForMenusClosed());
        EXPECT_EQ(std::filesystem::file_size(folder.path() / "socios.mto"), 214u);

        choose(session, 2, 2, By::keyboard);  // the empty position of "Listar"
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 1, By::keyboard);  // the empty position of "Ayuda"
        ASSERT_TRUE(session.waitForMenusClosed());

        // Afternoon, by mouse.
        enterMovie(session, By::mouse,
                   {"Alien", "1979", "Terror", "117 min", "Ridley Scott", "Sigourney Weaver", "3",
                    "", "2", "8", "250"});
        enterGame(session, By::mouse, {"Doom", "PC", "30", "1", "8"});
        enterMember(session, By::mouse, {"Luis Gil", "87654321", "Plaza Sol 2", "600111222", "16"});
        rentMovie(session, By::mouse, "8", "Alien", "16");
        changeStatus(session, 1, By::mouse, "Introduzca el n° de pelicula a devolver", "7", "",
                     " Esta pelicula ya esta disponible");

        choose(session, 3, 2, By::mouse);  // " Cambiar datos pelicula": the price of Alien
        answers(session, {{"Introduzca el codigo de pelicula a modificar", "8"}});
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        answers(session,
                {{" 8-> Cantidad, 9-> Precio", "9"}, {" Escriba el precio de la pelicula", "275"}});
        ASSERT_TRUE(session.waitForMenusClosed());

        changeStatus(session, 3, By::mouse, "Introduzca el n° de juego a alquilar", "8",
                     " ¿Alquilar? (S/N)", "Alquilado");
        changeStatus(session, 4, By::mouse, "Introduzca el n° de juego a devolver", "7", "",
                     " Este juego esta disponible");

        choose(session, 2, 0, By::mouse);  // " Listar juegos"
        ASSERT_TRUE(session.waitFor(" Nombre  : Tetris"));
        session.keys("Space");
        ASSERT_TRUE(session.waitFor(" Nombre  : Doom"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        askAndSee(session, 2, 1, By::mouse, "Introduzca el año", "1979", "Alquilada a : 16");
        choose(session, 2, 3, By::mouse);  // " Listar peliculas"
        ASSERT_TRUE(session.waitFor(" Titulo      : Titanic"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());
        askAndSee(session, 2, 4, By::mouse, "Introduzca el codigo de pelicula a buscar", "8",
                  " Precio      : 275");
        askAndSee(session, 1, 1, By::mouse, "Introduzca el D.N.I. del socio a buscar", "87654321",
                  " Codigo     : 16");

        choose(session, 1, 2, By::mouse);  // " Listar socios"
        ASSERT_TRUE(session.waitFor(" Nombre     : Ana Muñoz"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 1, 4, By::mouse);  // " Hora "
        ASSERT_TRUE(session.waitFor("LA HORA ES--> "));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 0, 2, By::mouse);  // " Calculadora", left at once
        answers(session,
                {{"Operando 1: ", "0"}, {"Operacion(+,-,x,:) ", "x"}, {"Operando 2: ", "0"}});
        ASSERT_TRUE(session.waitFor("Resultado: 0"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 0, 3, By::mouse);  // " Ms Dos Shell"
        ASSERT_TRUE(session.waitForRow(2, "tienda$"));
        session.line("exit");
        ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 4, 0, By::mouse);  // " Indice", any other number goes back
        answers(session, {{" 3 --> Creditos", "4"}});
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 2, By::mouse);  // " Uso de los Menus"
        ASSERT_TRUE(session.waitFor("  PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 3, By::mouse);  // " Problemas", left with a click
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
        session.click(40, 20);
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 4, By::mouse);  // " Sobre...", left with a click
        ASSERT_TRUE(session.waitFor("-- Programado por: TRUV SOFTWARE --"));
        session.click(10, 22);
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 2, 2, By::mouse);  // the empty position of "Listar"
        ASSERT_TRUE(session.waitForMenusClosed());
        choose(session, 4, 1, By::mouse);  // the empty position of "Ayuda"
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 1, 3, By::mouse);  // " Borrar todos socios", answered yes
        ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
        session.text("S");
        ASSERT_TRUE(session.waitForMenusClosed());

        choose(session, 0, 4, By::mouse);  // " Salir al Dos"
        EXPECT_EQ(session.waitForExit(), 0);
        EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    }

    const std::vector<MovieRecord> movies = {
        movie("Titanic", 2, 7, 1997, 15, 300, 19980301, "Kate Winslet", "James Cameron", "195 min",
              "3", "Drama", "Disponible"),
        movie("Alien", 3, 8, 1979, 16, 275, 0, "Sigourney Weaver", "Ridley Scott", "117 min", "2",
              "Terror", "Alquilada"),
    };
    const std::vector<GameRecord> games = {
        game("Tetris", "Game Boy", 7, 25, 3, "Disponible"),
        game("Doom", "PC", 8, 30, 1, "Alquilado"),
    };
    EXPECT_EQ(readFileBytes(folder.path() / "nuevas.mto"), bytesOf(movies));
    EXPECT_EQ(readFileBytes(folder.path() / "juegos.mto"), bytesOf(games));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "socios.mto"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "socios.mto"), 0u);

    // The next morning: the same data, and " Salir al Dos" by keyboard.
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    choose(session, 2, 3, By::keyboard);
    ASSERT_TRUE(session.waitFor(" Titulo      : Titanic"));
    EXPECT_TRUE(session.waitFor(" Precio      : 300"));
    session.keys("Space");
    ASSERT_TRUE(session.waitFor(" Titulo      : Alien"));
    EXPECT_TRUE(session.waitFor("Alquilada a  : 16"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    choose(session, 2, 0, By::keyboard);
    ASSERT_TRUE(session.waitFor(" Nombre  : Tetris"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    choose(session, 1, 2, By::keyboard);
    ASSERT_TRUE(session.waitFor(" No se han encontrado socios"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    choose(session, 0, 4, By::keyboard);
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
