// The movie commands on a real terminal: a new movie typed in, rented to a member of a prepared
// members file and taken back, searched, its return date changed, and both listings.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Fields left out take the builder's values; the tests below count on the status "Disponible" and
// the return date 0 among them.
const MovieFields kTitanic = {.code = 7, .cast = "Kate Winslet", .title = "Titanic"};
// The rental test types this member's code, 15, and then looks for it as the movie's renterCode.
const MemberFields kAna = {.name = "Ana Lopez",
                           .dni = 12345678,
                           .address = "Calle Mayor 1",
                           .phone = 915550015,
                           .code = 15};

// The name is relative, here and in the tests' own reads and writes, so the test's current folder
// must be the folder the session runs in.
std::vector<MovieRecord> storedMovies() {
    return readRecords<MovieRecord>("nuevas.mto");
}

TEST(Movies, ANewMovieIsTypedInAndAppended) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Nueva pelicula de alquiler"));
    ASSERT_TRUE(session.waitFor(" Escriba el nombre de la nueva pelicula"));
    EXPECT_NE(session.row(3).find("Nueva pelicula"), std::string::npos) << session.row(3);
    session.line("Mañana");
    ASSERT_TRUE(session.waitFor(" Escriba el año de produccion"));
    session.line("1999");
    // Genre, duration and director are typed ahead without waiting for their questions; the wait
    // for the cast question below shows that the program has caught up.
    session.line("Comedia");
    session.line("95 min");
    session.line("Pedro Almodóvar");
    ASSERT_TRUE(session.waitFor(" Escriba los interpretes"));
    session.line("Carmen Maura");
    ASSERT_TRUE(session.waitFor("  4--> Todos los publicos"));
    // 7 is outside the choices 1 to 4, so the program must ask again instead of storing it; the 4
    // typed next is the rating checked in the record.
    session.line("7");
    ASSERT_TRUE(session.waitFor(" Elija 1,2,3 o 4 Eliga la calificacion moral"));
    session.line("4");
    ASSERT_TRUE(session.waitFor(" Escriba la cantidad de peliculas:"));
    session.line("2");
    // The code is larger than 16 bits can hold: cut to 16 bits, 70000 would come back as 4464.
    session.line("70000");
    ASSERT_TRUE(session.waitFor(" Escriba el precio de la pelicula"));
    session.line("250");
    ASSERT_TRUE(session.waitForMenusClosed());

    const auto movies = storedMovies();
    ASSERT_EQ(movies.size(), 1u);
    // The literal is split because the a after \xA4 is a hex digit and would be read as part of
    // the escape. The director's \xA2 needs no split, since v is not one.
    EXPECT_EQ(movies[0].title.view(),
              "Ma\xA4"
              "ana");
    EXPECT_EQ(movies[0].director.view(), "Pedro Almod\xA2var");
    EXPECT_EQ(movies[0].year, 1999);
    EXPECT_EQ(movies[0].rating, 4);
    EXPECT_EQ(movies[0].code, 70000);
    EXPECT_EQ(movies[0].price, 250);
    // No question asked for these three: the program itself makes a new movie available, with no
    // renter and no return date.
    EXPECT_EQ(movies[0].status.view(), "Disponible");
    EXPECT_EQ(movies[0].renterCode, 0);
    EXPECT_EQ(movies[0].returnDate, 0);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Movies, AMovieIsRentedToAMemberAndTakenBack) {
    TestFolder folder;
    // Both files are written before the session starts, so the program finds the movie and the
    // member from the outset.
    writeRecords<MovieRecord>("nuevas.mto", {movie(kTitanic)});
    writeRecords<MemberRecord>("socios.mto", {member(kAna)});
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    ASSERT_TRUE(session.choose("Cambios", " Alquilar pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el n° de pelicula a alquilar"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" ¿Alquilar? (S/N)"));
    EXPECT_TRUE(session.waitFor(" Titulo      : Titanic"));
    // This question takes one key, while the later one about the member is answered with a line.
    session.text("s");
    ASSERT_TRUE(session.waitFor("Introduzca el codigo de socio"));
    session.line("15");
    ASSERT_TRUE(session.waitFor(" Nombre     : Ana Lopez"));
    // The question wraps in the 39-column window.
    ASSERT_TRUE(session.waitFor("¿Alquilar la pelicula Titanic a este so"));
    session.line("s");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    EXPECT_TRUE(session.waitFor("1515"));
    // Two presses go out together, and the next wait is for the message that confirms the rental.
    session.keys("Space Space");
    ASSERT_TRUE(session.waitFor("Alquilada Pelicula alquilada"));
    {
        // The file is read while the confirmation is still on the screen, so the rental must be
        // stored before the key that closes it.
        const auto movies = storedMovies();
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_EQ(movies[0].status.view(), "Alquilada");
        EXPECT_EQ(movies[0].renterCode, 15);
    }
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Cambios", " Devolver pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el n° de pelicula a devolver"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" ¿Devolver? (S/N)"));
    // The renter's code shown here comes from the rental just made, so the return works on the
    // updated record.
    EXPECT_TRUE(session.waitFor("Alquilada a  : 15"));
    session.text("s");
    ASSERT_TRUE(session.waitFor("Disponible Pelicula devuelta"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    // Apart from the renter, the record must be back as it was before the rental, status and
    // return date included. Comparing the whole file also shows that the movie was changed in
    // place and no second record was appended.
    MovieRecord expected = movie(kTitanic);
    expected.renterCode = 15;  // the last renter stays on record
    EXPECT_EQ(readFileBytes("nuevas.mto"), bytesOf({expected}));
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Movies, AMovieIsSearchedAndItsReturnDateChangedWithField10) {
    TestFolder folder;
    writeRecords<MovieRecord>("nuevas.mto", {movie(kTitanic)});
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    ASSERT_TRUE(session.choose("Listar", " Buscar pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el codigo de pelicula a buscar"));
    session.line("7");
    // A movie without a return date shows 0; the same search at the end of the test must show the
    // new date in its place.
    ASSERT_TRUE(session.waitFor(" Fecha vuelta: 0"));
    EXPECT_TRUE(session.waitFor(" Estado     : Disponible"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Cambios", " Cambiar datos pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el codigo de pelicula a modificar"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    session.keys("Space");
    ASSERT_TRUE(session.waitFor("Introduzca el nº de campo que quiera editar y pulse enter"));
    EXPECT_TRUE(session.waitFor(" 1-> Titulo, 2->Año, 3->Genero, 4->Duracion"));
    // Both digits must be read as one field number; taken as 1 alone, the choice would be the
    // title.
    session.line("10");
    ASSERT_TRUE(session.waitFor(" Escriba la fecha de retorno de la pelicula"));
    // The date is typed as one whole number, which is stored and shown again unchanged.
    session.line("19980301");
    ASSERT_TRUE(session.waitForMenusClosed());

    MovieRecord expected = movie(kTitanic);
    expected.returnDate = 19980301;
    const auto movies = storedMovies();
    ASSERT_EQ(movies.size(), 1u);
    // Comparing the encoded records covers each stored field, so a change that touched anything
    // besides the return date fails here.
    EXPECT_EQ(movies[0].encode(), expected.encode());

    ASSERT_TRUE(session.choose("Listar", " Buscar pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el codigo de pelicula a buscar"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" Fecha vuelta: 19980301"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Movies, AllMoviesAndTheMoviesOfAYearAreListed) {
    TestFolder folder;
    // Alien is second in the file, so the full listing shows it after one key. The test writes no
    // members file: the renter's 15 comes from the movie record.
    const MovieRecord alien = movie({.code = 8,
                                     .year = 1979,
                                     .renterCode = 15,
                                     .cast = "Kate Winslet",
                                     .title = "Alien",
                                     .status = "Alquilada"});
    writeRecords<MovieRecord>("nuevas.mto", {movie(kTitanic), alien});
    // Kept to show at the end that neither listing changes the file.
    const auto before = readFileBytes("nuevas.mto");
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    ASSERT_TRUE(session.choose("Listar", " Listar peliculas"));
    ASSERT_TRUE(session.waitFor(" Listado de las peliculas"));
    EXPECT_TRUE(session.waitFor(" Titulo      : Titanic"));
    EXPECT_NE(session.row(3).find("Vale"), std::string::npos) << session.row(3);
    EXPECT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR"));
    session.keys("Space");
    ASSERT_TRUE(session.waitFor(" Titulo      : Alien"));
    EXPECT_TRUE(session.waitFor("Alquilada a  : 15"));
    // Checked once Alien is on the screen; any earlier, the first page's heading could still be
    // there.
    EXPECT_EQ(session.screen().find("Listado de las peliculas"), std::string::npos);
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Listar", " Listar por año"));
    ASSERT_TRUE(session.waitFor("Introduzca el año"));
    session.line("1979");
    // The listing by year puts one space before this colon and the full listing two, so text left
    // from the earlier listing can't satisfy the wait.
    ASSERT_TRUE(session.waitFor("Alquilada a : 15"));
    EXPECT_TRUE(session.waitFor(" Codigo      : 8"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Listar", " Listar por año"));
    ASSERT_TRUE(session.waitFor("Introduzca el año"));
    // Neither movie is from 2001, so the program answers with a message that repeats the year, and
    // a key closes it like a page.
    session.line("2001");
    ASSERT_TRUE(session.waitFor(" No hay peliculas en el año 2001"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    EXPECT_EQ(readFileBytes("nuevas.mto"), before);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
