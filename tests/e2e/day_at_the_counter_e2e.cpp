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
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Each answer is sent only after its question has appeared on the screen, so no text goes to an
// earlier question. The pairs must therefore stand in the order the program asks them. ASSERT_TRUE
// leaves only the function it stands in and needs that function to return void, so after a
// question that never shows the remaining answers are not sent, but the calling helper goes on to
// its next step. The question is streamed into the failure message to tell which one was missing.
void answers(TmuxSession& session, const std::vector<std::pair<std::string, std::string>>& qa) {
    for (const auto& [question, answer] : qa) {
        ASSERT_TRUE(session.waitFor(question)) << question;
        session.line(answer);
    }
}

// Records one movie from the menu entry to the closed menus. The list `a` holds eleven answers in
// the order asked: name, year, genre, duration, director, cast, rating, second rating, quantity,
// code, price. The places are fixed, so `a[7]` must be there even when it is not used; Alien
// passes an empty string for it.
void enterMovie(TmuxSession& session, By by, const std::vector<std::string>& a) {
    ASSERT_TRUE(session.choose("Nuevo", " Nueva pelicula de alquiler", by));
    answers(session, {{" Escriba el nombre de la nueva pelicula", a[0]},
                      {" Escriba el año de produccion", a[1]},
                      {" Escriba el genero:", a[2]},
                      {" Escriba la duracion:", a[3]},
                      {" Escriba el director:", a[4]},
                      {" Escriba los interpretes", a[5]},
                      {"  4--> Todos los publicos", a[6]}});
    // Only a rating of 5 brings a second rating question. Titanic answers 5 and then 2, and its
    // record must hold 2; Alien answers 3 and goes straight on to the quantity.
    if (a[6] == "5") answers(session, {{" Elija 1,2,3 o 4 Eliga", a[7]}});
    answers(session, {{" Escriba la cantidad de peliculas:", a[8]},
                      {" Escriba el codigo:", a[9]},
                      {" Escriba el precio de la pelicula", a[10]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Records one game from five answers: name, console, price, quantity, code. The price comes before
// the quantity and the code last, unlike the field order of the expected records further down, so
// arguments must follow the questions and not the record.
void enterGame(TmuxSession& session, By by, const std::vector<std::string>& a) {
    ASSERT_TRUE(session.choose("Nuevo", " Nuevo juego", by));
    answers(session, {{" Escriba el nombre del nuevo juego:", a[0]},
                      {" Escriba la consola:", a[1]},
                      {" Escriba el precio:", a[2]},
                      {" Escriba la cantidad:", a[3]},
                      {" Escriba el codigo del juego:", a[4]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Records one member from five answers: name, D.N.I., address, telephone, member code. The last
// two numbers a caller needs later differ in use: rentals ask for the member code, while the
// member search asks for the D.N.I.
void enterMemberBy(TmuxSession& session, By by, const std::vector<std::string>& a) {
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio", by));
    answers(session, {{" Escriba el nombre completo del nuevo socio", a[0]},
                      {" Escriba su D.N.I.", a[1]},
                      {" Escriba su direccion", a[2]},
                      {" Escriba su numero de telefono", a[3]},
                      {" Escriba el codigo de socio", a[4]}});
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Rents a movie to a member who is already recorded. `code` picks the movie, `member` is the
// member code, and `title` must be the name stored under `code`, because it is part of the final
// question that is waited for.
void rentMovie(TmuxSession& session, By by, const std::string& code, const std::string& title,
               const std::string& member) {
    ASSERT_TRUE(session.choose("Cambios", " Alquilar pelicula", by));
    answers(session, {{"Introduzca el n° de pelicula a alquilar", code}});
    ASSERT_TRUE(session.waitFor(" ¿Alquilar? (S/N)"));
    session.text("s");
    answers(session, {{"Introduzca el codigo de socio", member}});
    // The title was never typed during this command, so seeing it here shows that the program
    // found the right record by its code.
    ASSERT_TRUE(session.waitFor("¿Alquilar la pelicula " + title));
    session.line("s");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    // One key for the member's page, one for the end of the member step.
    session.keys("Space Space");
    // This wait comes before the last key, so that the result of the rental is checked while it is
    // still on the screen.
    ASSERT_TRUE(session.waitFor("Alquilada Pelicula alquilada"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Runs a command that asks one number and then shows `shown` until a key is pressed.
void askAndSee(TmuxSession& session, const char* menu, const char* item, By by,
               const std::string& question, const std::string& answer, const std::string& shown,
               const char* key = "Space") {
    // With the default key the page is left by Space. The wait for closed menus at the end makes
    // sure the next command starts from the menu bar.
    ASSERT_TRUE(session.choose(menu, item, by));
    answers(session, {{question, answer}});
    ASSERT_TRUE(session.waitFor(shown)) << shown;
    session.keys(key);
    ASSERT_TRUE(session.waitForMenusClosed());
}

// Rents or returns an item by its code and checks the outcome text `done`. `asked` is the yes/no
// question expected before the change; an empty `asked` means the program should refuse at once
// without asking, as when an item to be returned is already available.
void changeStatus(TmuxSession& session, const char* item, By by, const std::string& question,
                  const std::string& code, const std::string& asked, const std::string& done) {
    ASSERT_TRUE(session.choose("Cambios", item, by));
    answers(session, {{question, code}});
    if (!asked.empty()) {
        ASSERT_TRUE(session.waitFor(asked));
        session.text("s");
    }
    ASSERT_TRUE(session.waitFor(done)) << done;
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
}

// The steps build on each other, so their order matters: codes 7 and 15 belong to the morning, 8
// and 16 to the afternoon, and later steps rely on the status that earlier ones left. The expected
// records at the end are the sum of all these changes, so a new or moved step may need them
// adjusted.
TEST(DayAtTheCounter, EveryEntryByKeyboardAndByMouseLeavesTheRightFiles) {
    TestFolder folder;
    SessionOptions options;
    // The prompt set by PS1 is the text the two shell steps wait for, so both places must agree.
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    {
        // The block ends the first session before the files are compared and before a second
        // session is opened on the same folder.
        TmuxSession session(folder.path(), options);
        ASSERT_TRUE(session.waitForMenuBar());
        // The three files must exist as soon as the menu bar is up, though nothing has been
        // recorded. A missing file would make file_size throw instead of returning 0.
        for (const char* name : {"nuevas.mto", "juegos.mto", "socios.mto"}) {
            EXPECT_EQ(std::filesystem::file_size(folder.path() / name), 0u) << name;
        }

        // Morning, by keyboard.
        enterMovie(session, By::keyboard,
                   {"Titanic", "1997", "Drama", "195 min", "James Cameron", "Kate Winslet", "5",
                    "2", "3", "7", "300"});
        // The game has the same code as the movie, 7. Movies and games are kept in separate files,
        // so the later steps on movie 7 and game 7 must not touch each other.
        enterGame(session, By::keyboard, {"Tetris", "Game Boy", "25", "3", "7"});
        enterMemberBy(session, By::keyboard,
                      {"Ana Muñoz", "12345678", "Calle Mayor 1", "915551234", "15"});
        rentMovie(session, By::keyboard, "7", "Titanic", "15");

        // The list must name member 15, which shows that the rental was stored with the movie and
        // not only reported.
        ASSERT_TRUE(session.choose("Listar", " Listar peliculas", By::keyboard));
        ASSERT_TRUE(session.waitFor("Alquilada a  : 15"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());

        // The return changes the status but keeps the last renter: the expected record of Titanic
        // is "Disponible" and still has renter code 15.
        changeStatus(session, " Devolver pelicula", By::keyboard,
                     "Introduzca el n° de pelicula a devolver", "7", " ¿Devolver? (S/N)",
                     "Disponible Pelicula devuelta");
        // A game rental has no member step, and the expected game records carry no renter.
        changeStatus(session, " Alquilar juego", By::keyboard,
                     "Introduzca el n° de juego a alquilar", "7", " ¿Alquilar? (S/N)", "Alquilado");

        ASSERT_TRUE(session.choose("Listar", " Listar juegos", By::keyboard));
        ASSERT_TRUE(session.waitFor(" Estado  : Alquilado"));
        session.keys("Enter");
        ASSERT_TRUE(session.waitForMenusClosed());

        changeStatus(session, " Devolver juego", By::keyboard,
                     "Introduzca el n° de juego a devolver", "7", " ¿Devolver? (S/N)",
                     " Juego devuelto");
        askAndSee(session, "Listar", " Buscar pelicula", By::keyboard,
                  "Introduzca el codigo de pelicula a buscar", "7", " Estado     : Disponible");

        // First change through the field menu: 10 picks the return date, and 19980301 is stored as
        // a plain number. The year listing that follows reads it back on another page.
        ASSERT_TRUE(session.choose("Cambios", " Cambiar datos pelicula", By::keyboard));
        answers(session, {{"Introduzca el codigo de pelicula a modificar", "7"}});
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        answers(session, {{" 8-> Cantidad, 9-> Precio", "10"},
                          {" Escriba la fecha de retorno de la pelicula", "19980301"}});
        ASSERT_TRUE(session.waitForMenusClosed());

        askAndSee(session, "Listar", " Listar por año", By::keyboard, "Introduzca el año", "1997",
                  " Fecha vuelta: 19980301");
        // The search goes by D.N.I., 12345678, and not by the member code 15 used for the rental.
        askAndSee(session, "Socio", " Buscar socio", By::keyboard,
                  "Introduzca el D.N.I. del socio a buscar", "12345678", " Nombre     : Ana Muñoz");

        ASSERT_TRUE(session.choose("Socio", " Listar socios", By::keyboard));
        ASSERT_TRUE(session.waitFor(" Nombre     : Ana Muñoz"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Socio", " Hora ", By::keyboard));
        ASSERT_TRUE(session.waitFor("LA HORA ES--> "));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Nuevo", " Calculadora", By::keyboard));
        // After 6 x 7 = 42 the calculator asks for a new first operand. Two zeros give 0 and then
        // lead back to the menus, so the second round is what ends the command.
        answers(session,
                {{"Operando 1: ", "6"}, {"Operacion(+,-,x,:) ", "x"}, {"Operando 2: ", "7"}});
        ASSERT_TRUE(session.waitFor("Resultado: 42"));
        session.keys("Space");
        answers(session,
                {{"Operando 1: ", "0"}, {"Operacion(+,-,x,:) ", "+"}, {"Operando 2: ", "0"}});
        ASSERT_TRUE(session.waitFor("Resultado: 0"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        // Choice 1 of the index opens the menu help page, which the next step reaches through its
        // own entry.
        ASSERT_TRUE(session.choose("Ayuda", " Indice", By::keyboard));
        answers(session, {{" 3 --> Creditos", "1"}});
        ASSERT_TRUE(session.waitFor(" Ayuda Merlanto -- Uso Menus"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Uso de los Menus", By::keyboard));
        ASSERT_TRUE(session.waitFor("  PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Problemas", By::keyboard));
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Sobre...", By::keyboard));
        ASSERT_TRUE(session.waitFor("-- Programado por: TRUV SOFTWARE --"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell", By::keyboard));
        // The prompt is looked for in row 2 of the screen, so this also checks where the shell
        // starts.
        ASSERT_TRUE(session.waitForRow(2, "tienda$"));
        session.line("echo en la tienda");
        ASSERT_TRUE(session.waitFor("en la tienda"));
        session.line("exit");
        // The program's title must be back on the screen before the menus are looked at, since
        // until then the shell's output may still be showing.
        ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Socio", " Borrar todos socios", By::keyboard));  // answered no
        ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
        session.text("n");
        ASSERT_TRUE(session.waitForMenusClosed());
        // One member record is 214 bytes and only Ana is recorded so far, so this size shows that
        // answering no deleted nothing.
        EXPECT_EQ(std::filesystem::file_size(folder.path() / "socios.mto"), 214u);

        ASSERT_TRUE(session.choose("Listar", "", By::keyboard));  // the empty position
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", "", By::keyboard));  // the empty position
        ASSERT_TRUE(session.waitForMenusClosed());

        // Afternoon, by mouse.
        enterMovie(session, By::mouse,
                   {"Alien", "1979", "Terror", "117 min", "Ridley Scott", "Sigourney Weaver", "3",
                    "", "2", "8", "250"});
        enterGame(session, By::mouse, {"Doom", "PC", "30", "1", "8"});
        enterMemberBy(session, By::mouse,
                      {"Luis Gil", "87654321", "Plaza Sol 2", "600111222", "16"});
        rentMovie(session, By::mouse, "8", "Alien", "16");
        // Titanic was returned in the morning, so the program must refuse without a yes/no
        // question. The refusal must also leave the record as it was, which the final comparison
        // confirms.
        changeStatus(session, " Devolver pelicula", By::mouse,
                     "Introduzca el n° de pelicula a devolver", "7", "",
                     " Esta pelicula ya esta disponible");

        // The price of Alien.
        ASSERT_TRUE(session.choose("Cambios", " Cambiar datos pelicula", By::mouse));
        answers(session, {{"Introduzca el codigo de pelicula a modificar", "8"}});
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        // Only the price changes, from 250 to 275. The rental to member 16 must survive the edit,
        // as the year listing and the expected record check.
        answers(session,
                {{" 8-> Cantidad, 9-> Precio", "9"}, {" Escriba el precio de la pelicula", "275"}});
        ASSERT_TRUE(session.waitForMenusClosed());

        changeStatus(session, " Alquilar juego", By::mouse, "Introduzca el n° de juego a alquilar",
                     "8", " ¿Alquilar? (S/N)", "Alquilado");
        // Tetris has been available since the morning, so this return is refused too, while Doom,
        // rented just above, stays rented until the end of the day.
        changeStatus(session, " Devolver juego", By::mouse, "Introduzca el n° de juego a devolver",
                     "7", "", " Este juego esta disponible");

        // Space steps through the games in the order they were recorded, and after the last one it
        // closes the list.
        ASSERT_TRUE(session.choose("Listar", " Listar juegos", By::mouse));
        ASSERT_TRUE(session.waitFor(" Nombre  : Tetris"));
        session.keys("Space");
        ASSERT_TRUE(session.waitFor(" Nombre  : Doom"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        // The year listing writes "Alquilada a : 16" with one space before the colon, where the
        // full movie list has two. The waited texts must match each page exactly.
        askAndSee(session, "Listar", " Listar por año", By::mouse, "Introduzca el año", "1979",
                  "Alquilada a : 16");
        // Escape leaves the list at the first of two movies, without passing Alien.
        ASSERT_TRUE(session.choose("Listar", " Listar peliculas", By::mouse));
        ASSERT_TRUE(session.waitFor(" Titulo      : Titanic"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());
        // This reads the edited price back, 275 in place of the 250 typed when Alien was recorded.
        askAndSee(session, "Listar", " Buscar pelicula", By::mouse,
                  "Introduzca el codigo de pelicula a buscar", "8", " Precio      : 275");
        askAndSee(session, "Socio", " Buscar socio", By::mouse,
                  "Introduzca el D.N.I. del socio a buscar", "87654321", " Codigo     : 16");

        ASSERT_TRUE(session.choose("Socio", " Listar socios", By::mouse));
        ASSERT_TRUE(session.waitFor(" Nombre     : Ana Muñoz"));
        session.keys("Escape");
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Socio", " Hora ", By::mouse));
        ASSERT_TRUE(session.waitFor("LA HORA ES--> "));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Nuevo", " Calculadora", By::mouse));  // left at once
        answers(session,
                {{"Operando 1: ", "0"}, {"Operacion(+,-,x,:) ", "x"}, {"Operando 2: ", "0"}});
        ASSERT_TRUE(session.waitFor("Resultado: 0"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell", By::mouse));
        ASSERT_TRUE(session.waitForRow(2, "tienda$"));
        session.line("exit");
        ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
        ASSERT_TRUE(session.waitForMenusClosed());

        // Any other number goes back.
        ASSERT_TRUE(session.choose("Ayuda", " Indice", By::mouse));
        answers(session, {{" 3 --> Creditos", "4"}});
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Uso de los Menus", By::mouse));
        ASSERT_TRUE(session.waitFor("  PULSE UNA TECLA PARA CONTINUAR"));
        session.keys("Space");
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Problemas", By::mouse));  // left with a click
        ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
        session.click(40, 20);
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", " Sobre...", By::mouse));  // left with a click
        ASSERT_TRUE(session.waitFor("-- Programado por: TRUV SOFTWARE --"));
        session.click(10, 22);
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Listar", "", By::mouse));  // the empty position
        ASSERT_TRUE(session.waitForMenusClosed());
        ASSERT_TRUE(session.choose("Ayuda", "", By::mouse));  // the empty position
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Socio", " Borrar todos socios", By::mouse));  // answered yes
        ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
        // The capital S must count as yes just as the small s of the rentals does. Both members,
        // Ana and Luis, are deleted.
        session.text("S");
        ASSERT_TRUE(session.waitForMenusClosed());

        ASSERT_TRUE(session.choose("Nuevo", " Salir al Dos", By::mouse));
        EXPECT_EQ(session.waitForExit(), 0);
        // tmux reports 0 here when the pane is no longer on the alternate screen, so the program
        // must have given the normal screen back on leaving.
        EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    }

    // Titanic has rating 2 from the second question, the return date set by the edit and its old
    // renter 15. Alien has the edited price 275, is still rented to 16, and has return date 0
    // because none was ever entered. The fields follow the builder's declaration order, which
    // designated initializers require, and not the order of the questions.
    const std::vector<MovieRecord> movies = {
        movie({.rating = 2,
               .code = 7,
               .year = 1997,
               .renterCode = 15,
               .price = 300,
               .returnDate = 19980301,
               .cast = "Kate Winslet",
               .director = "James Cameron",
               .duration = "195 min",
               .quantity = "3",
               .title = "Titanic",
               .genre = "Drama",
               .status = "Disponible"}),
        movie({.rating = 3,
               .code = 8,
               .year = 1979,
               .renterCode = 16,
               .price = 275,
               .returnDate = 0,
               .cast = "Sigourney Weaver",
               .director = "Ridley Scott",
               .duration = "117 min",
               .quantity = "2",
               .title = "Alien",
               .genre = "Terror",
               .status = "Alquilada"}),
    };
    // Tetris was rented and returned, Doom only rented. Quantities stay at the 3 and 1 that were
    // typed: renting changes the status and not the count.
    const std::vector<GameRecord> games = {
        game({.name = "Tetris",
              .console = "Game Boy",
              .code = 7,
              .price = 25,
              .quantity = 3,
              .status = "Disponible"}),
        game({.name = "Doom",
              .console = "PC",
              .code = 8,
              .price = 30,
              .quantity = 1,
              .status = "Alquilado"}),
    };
    // The whole files are compared byte for byte, so the order of the records, their number and
    // any filling after short texts count as well as the visible values.
    EXPECT_EQ(readFileBytes(folder.path() / "nuevas.mto"), bytesOf(movies));
    EXPECT_EQ(readFileBytes(folder.path() / "juegos.mto"), bytesOf(games));
    // Deleting all members must leave an empty file behind and not remove it.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "socios.mto"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "socios.mto"), 0u);

    // The next morning: the same data, and " Salir al Dos" by keyboard.
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Listar", " Listar peliculas", By::keyboard));
    ASSERT_TRUE(session.waitFor(" Titulo      : Titanic"));
    // The page itself is an ASSERT because the later keys depend on it; a wrong detail on it is an
    // EXPECT, so the run goes on and the remaining pages are still checked.
    EXPECT_TRUE(session.waitFor(" Precio      : 300"));
    session.keys("Space");
    ASSERT_TRUE(session.waitFor(" Titulo      : Alien"));
    EXPECT_TRUE(session.waitFor("Alquilada a  : 16"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    ASSERT_TRUE(session.choose("Listar", " Listar juegos", By::keyboard));
    ASSERT_TRUE(session.waitFor(" Nombre  : Tetris"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    ASSERT_TRUE(session.choose("Socio", " Listar socios", By::keyboard));
    // With the member file empty, the list must show its own message and wait for a key, where the
    // day before it showed Ana.
    ASSERT_TRUE(session.waitFor(" No se han encontrado socios"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    // The first session left by mouse, so leaving by keyboard here completes the pair for this
    // entry.
    ASSERT_TRUE(session.choose("Nuevo", " Salir al Dos", By::keyboard));
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
