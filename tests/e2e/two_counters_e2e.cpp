// Two copies of the real program on one shop folder, each in its own terminal, in the
// interleavings two counters meet: both rent the same movie, both enter a movie at the same
// moment, one deletes all members while the other enters one, one lists while the other
// appends, and one is killed in the middle of a write while the other goes on. After each, every
// file is whole records and holds exactly what the two screens confirmed. A shim loaded into one
// copy stops it dead in a write, or makes its disk refuse locks.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/file_waits.h"
#include "e2e/process_watch.h"
#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

#ifndef MERLANTO_COUNTER_SHIM
#error "MERLANTO_COUNTER_SHIM must name the shim library"
#endif

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

MovieRecord titanic() {
    return movie({.rating = 4, .cast = "Kate Winslet", .quantity = "1"});
}

MemberRecord numberedMember(std::int32_t code, std::string_view name) {
    return member({.name = name,
                   .dni = 10'000'000 + code,
                   .address = "Calle Mayor " + std::to_string(code),
                   .phone = 910'000'000 + code,
                   .code = code});
}

// The file's records once it is whole records again; the command may still be writing when
// its screen shows.
template <class Record>
std::vector<Record> recordsOnceWhole(const fs::path& file, std::size_t count) {
    if (!fileLengthBecomes(file, count * Record::size)) {
        ADD_FAILURE() << file << " never held " << count << " whole records";
    }
    return readRecords<Record>(file);
}

SessionOptions withShim(const std::string& setting) {
    SessionOptions options;
    // In a build with the sanitizers their runtime must come first; a preloaded library comes
    // before it, which is harmless here.
    options.environment = {std::string("LD_PRELOAD=") + MERLANTO_COUNTER_SHIM,
                           "ASAN_OPTIONS=verify_asan_link_order=0", setting};
    return options;
}

void startMovieRental(TmuxSession& counter, const std::string& code) {
    ASSERT_TRUE(counter.choose("Cambios", " Alquilar pelicula"));
    ASSERT_TRUE(counter.waitFor("Introduzca el n° de pelicula a alquilar"));
    counter.line(code);
}

// Up to the member question: the movie is shown available and the member with the code too.
void rentUpToTheMemberQuestion(TmuxSession& counter, const std::string& memberCode) {
    startMovieRental(counter, "7");
    ASSERT_TRUE(counter.waitFor(" ¿Alquilar? (S/N)"));
    counter.text("s");
    ASSERT_TRUE(counter.waitFor("Introduzca el codigo de socio"));
    counter.line(memberCode);
    ASSERT_TRUE(counter.waitFor("¿Alquilar la pelicula Titanic a este so"));
}

// Every answer of a new movie but the last, the price.
void newMovieUpToThePrice(TmuxSession& counter, const std::string& title, const std::string& code) {
    ASSERT_TRUE(counter.choose("Nuevo", " Nueva pelicula de alquiler"));
    ASSERT_TRUE(counter.waitFor(" Escriba el nombre de la nueva pelicula"));
    for (const char* answer : {"", "2001", "Drama", "90 min", "Director", "Reparto"}) {
        if (answer[0] == '\0') {
            counter.line(title);
        } else {
            counter.line(answer);
        }
    }
    ASSERT_TRUE(counter.waitFor("  4--> Todos los publicos"));
    counter.line("4");
    ASSERT_TRUE(counter.waitFor(" Escriba la cantidad de peliculas:"));
    counter.line("1");
    counter.line(code);
    ASSERT_TRUE(counter.waitFor(" Escriba el precio de la pelicula"));
}

// Every answer of a new member but the last, the member code.
void newMemberUpToTheCode(TmuxSession& counter, const std::string& name) {
    ASSERT_TRUE(counter.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(counter.waitFor(" Escriba el nombre completo del nuevo socio"));
    counter.line(name);
    ASSERT_TRUE(counter.waitFor(" Escriba su D.N.I."));
    counter.line("12345678");
    ASSERT_TRUE(counter.waitFor(" Escriba su direccion "));
    counter.line("Plaza Sol 2");
    ASSERT_TRUE(counter.waitFor(" Escriba su numero de telefono"));
    counter.line("600111222");
    ASSERT_TRUE(counter.waitFor(" Escriba el codigo de socio "));
}

void deleteAllMembers(TmuxSession& counter) {
    ASSERT_TRUE(counter.choose("Socio", " Borrar todos socios"));
    ASSERT_TRUE(counter.waitFor(" ¿Desea Continuar? (S/N) "));
    counter.text("s");
    ASSERT_TRUE(counter.waitForMenusClosed());
}

// Waits for the next page of a listing: true when it shows `text`, false when the listing has
// ended and the menus are closed instead.
bool listedOrClosed(TmuxSession& counter, const std::string& text) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (counter.screen().find(text) != std::string::npos) return true;
        if (counter.row(5) == shadedRow() && counter.row(20) == shadedRow()) return false;
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "neither the page nor the menus came; screen:\n" << counter.screen();
    return false;
}

void leave(TmuxSession& counter) {
    counter.keys("M-e");
    EXPECT_EQ(counter.waitForExit(), 0);
}

class TwoCountersE2e : public testing::Test {
  protected:
    fs::path file(const char* name) const { return folder.path() / name; }

    TestFolder folder;
};

TEST_F(TwoCountersE2e, BothRentTheSameMovieAndTheLaterConfirmationIsTold) {
    writeRecords<MovieRecord>("nuevas.mto", {titanic()});
    writeRecords<MemberRecord>("socios.mto",
                               {numberedMember(15, "Ana Lopez"), numberedMember(16, "Luis Gil")});
    TmuxSession a(folder.path());
    TmuxSession b(folder.path());
    ASSERT_TRUE(a.waitForMenuBar());
    ASSERT_TRUE(b.waitForMenuBar());

    // Both counters see the movie available and have their member on screen.
    rentUpToTheMemberQuestion(a, "15");
    rentUpToTheMemberQuestion(b, "16");

    b.line("s");
    ASSERT_TRUE(b.waitFor("1616"));
    b.keys("Space Space");
    ASSERT_TRUE(b.waitFor("Alquilada Pelicula alquilada"));
    b.keys("Space");
    ASSERT_TRUE(b.waitForMenusClosed());

    a.line("s");
    ASSERT_TRUE(a.waitFor("1515"));
    a.keys("Space Space");
    ASSERT_TRUE(a.waitForRow(6, " Registro cambiado en otro mostrador"));
    EXPECT_NE(a.row(7).find(" Repita la operacion"), std::string::npos) << a.screen();
    EXPECT_EQ(a.screen().find("Pelicula alquilada"), std::string::npos);
    a.keys("Space");
    ASSERT_TRUE(a.waitForMenusClosed());

    MovieRecord expected = titanic();
    expected.status.assign("Alquilada");
    expected.renterCode = 16;
    const auto movies = recordsOnceWhole<MovieRecord>(file("nuevas.mto"), 1);
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_EQ(movies[0].encode(), expected.encode());

    // Done again at A, the rental is refused as the movie now stands.
    startMovieRental(a, "7");
    ASSERT_TRUE(a.waitFor(" Esta pelicula ya esta alquilada"));
    EXPECT_TRUE(a.waitFor("Alquilada a  : 16"));
    a.keys("Space");
    ASSERT_TRUE(a.waitForMenusClosed());
    leave(a);
    leave(b);
}

TEST_F(TwoCountersE2e, BothEnterAMovieAtTheSameMomentAndBothAreKept) {
    writeRecords<MovieRecord>("nuevas.mto", {titanic()});
    TmuxSession a(folder.path());
    TmuxSession b(folder.path());
    ASSERT_TRUE(a.waitForMenuBar());
    ASSERT_TRUE(b.waitForMenuBar());
    newMovieUpToThePrice(a, "Alien", "8");
    newMovieUpToThePrice(b, "Brazil", "9");

    // The two last answers arrive together.
    std::thread atA([&] { a.line("250"); });
    b.line("350");
    atA.join();
    ASSERT_TRUE(a.waitForMenusClosed());
    ASSERT_TRUE(b.waitForMenusClosed());

    const auto movies = recordsOnceWhole<MovieRecord>(file("nuevas.mto"), 3);
    ASSERT_EQ(movies.size(), 3u);
    EXPECT_EQ(movies[0].encode(), titanic().encode());
    std::vector<std::string> titles = {movies[1].title.str(), movies[2].title.str()};
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Alien", "Brazil"}));
    for (const MovieRecord& movie : {movies[1], movies[2]}) {
        EXPECT_EQ(movie.code, movie.title.str() == "Alien" ? 8 : 9);
        EXPECT_EQ(movie.price, movie.title.str() == "Alien" ? 250 : 350);
        EXPECT_EQ(movie.status.view(), "Disponible");
    }
    leave(a);
    leave(b);
}

// B's first member is entered before A deletes all of them and goes with them; B's second was
// being typed while A deleted, and is kept whole.
TEST_F(TwoCountersE2e, ADeletesAllMembersWhileBEntersOne) {
    writeRecords<MemberRecord>("socios.mto",
                               {numberedMember(15, "Ana Lopez"), numberedMember(16, "Luis Gil")});
    TmuxSession a(folder.path());
    TmuxSession b(folder.path());
    ASSERT_TRUE(a.waitForMenuBar());
    ASSERT_TRUE(b.waitForMenuBar());

    newMemberUpToTheCode(b, "Eva Mar");
    b.line("17");
    ASSERT_TRUE(b.waitForMenusClosed());
    ASSERT_EQ(recordsOnceWhole<MemberRecord>(file("socios.mto"), 3).size(), 3u);

    newMemberUpToTheCode(b, "Pepe Sol");
    deleteAllMembers(a);
    ASSERT_EQ(recordsOnceWhole<MemberRecord>(file("socios.mto"), 0).size(), 0u);
    b.line("18");
    ASSERT_TRUE(b.waitForMenusClosed());

    const auto members = recordsOnceWhole<MemberRecord>(file("socios.mto"), 1);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name.view(), "Pepe Sol");
    EXPECT_EQ(members[0].code, 18);
    EXPECT_EQ(members[0].dni, 12345678);
    leave(a);
    leave(b);
}

// A pages through the members while B enters one: every page A shows is one whole member, and
// the file keeps all three.
TEST_F(TwoCountersE2e, AListsWhileBAppends) {
    writeRecords<MemberRecord>("socios.mto",
                               {numberedMember(15, "Ana Lopez"), numberedMember(16, "Luis Gil")});
    TmuxSession a(folder.path());
    TmuxSession b(folder.path());
    ASSERT_TRUE(a.waitForMenuBar());
    ASSERT_TRUE(b.waitForMenuBar());

    ASSERT_TRUE(a.choose("Socio", " Listar socios"));
    ASSERT_TRUE(a.waitForRow(7, " Nombre     : Ana Lopez"));

    newMemberUpToTheCode(b, "Eva Mar");
    b.line("17");
    ASSERT_TRUE(b.waitForMenusClosed());

    a.keys("Space");
    ASSERT_TRUE(a.waitForRow(5, " Nombre     : Luis Gil"));
    EXPECT_NE(a.row(6).find(" Direccion  : Calle Mayor 16"), std::string::npos) << a.screen();
    EXPECT_NE(a.row(9).find(" Codigo     : 16"), std::string::npos) << a.screen();
    // The member B appended meanwhile may be listed or not, but only whole.
    a.keys("Space");
    if (listedOrClosed(a, " Nombre     : Eva Mar")) {
        EXPECT_NE(a.row(6).find(" Direccion  : Plaza Sol 2"), std::string::npos) << a.screen();
        EXPECT_NE(a.row(9).find(" Codigo     : 17"), std::string::npos) << a.screen();
        a.keys("Space");
    }
    ASSERT_TRUE(a.waitForMenusClosed());

    const auto members = recordsOnceWhole<MemberRecord>(file("socios.mto"), 3);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].encode(), numberedMember(15, "Ana Lopez").encode());
    EXPECT_EQ(members[1].encode(), numberedMember(16, "Luis Gil").encode());
    EXPECT_EQ(members[2].name.view(), "Eva Mar");
    EXPECT_EQ(members[2].code, 17);
    leave(a);
    leave(b);
}

// A is stopped half way through writing a new movie, holding the file's lock; B, renting
// meanwhile, waits for the lock. A is killed there: B goes on, and its next movie replaces the
// half record A left, so the file holds what B confirmed and nothing of A's.
TEST_F(TwoCountersE2e, ACopyKilledInTheMiddleOfAWriteLeavesTheOtherGoingOn) {
    writeRecords<MovieRecord>("nuevas.mto", {titanic()});
    writeRecords<MemberRecord>("socios.mto", {numberedMember(15, "Ana Lopez")});
    const fs::path marker = folder.path() / "a-is-writing";
    TmuxSession a(folder.path(), withShim("MERLANTO_SHIM_STALL_WRITE=" + marker.string()));
    TmuxSession b(folder.path());
    ASSERT_TRUE(a.waitForMenuBar());
    ASSERT_TRUE(b.waitForMenuBar());

    newMovieUpToThePrice(a, "Perdida", "9");
    a.line("100");
    ASSERT_TRUE(eventually([&] { return fs::exists(marker); }, 5s)) << "A never reached the write";
    EXPECT_EQ(fs::file_size(file("nuevas.mto")), MovieRecord::size + MovieRecord::size / 2);

    startMovieRental(b, "7");
    // A counter that waits for a lock says so after a second.
    EXPECT_TRUE(b.waitFor(" Esperando a otro mostrador")) << "B did not wait for the lock A holds";
    EXPECT_EQ(b.screen().find(" Titulo      : Titanic"), std::string::npos)
        << "B read the movies file while A was writing it";

    const int pidOfA = a.programPid();
    ASSERT_GT(pidOfA, 0);
    ASSERT_EQ(::kill(pidOfA, SIGKILL), 0);
    EXPECT_EQ(a.waitForExit(), 128 + SIGKILL);

    ASSERT_TRUE(b.waitFor(" Titulo      : Titanic"));
    ASSERT_TRUE(b.waitFor(" ¿Alquilar? (S/N)"));
    b.text("s");
    ASSERT_TRUE(b.waitFor("Introduzca el codigo de socio"));
    b.line("15");
    ASSERT_TRUE(b.waitFor("¿Alquilar la pelicula Titanic a este so"));
    b.line("s");
    b.keys("Space Space");
    ASSERT_TRUE(b.waitFor("Alquilada Pelicula alquilada"));
    b.keys("Space");
    ASSERT_TRUE(b.waitForMenusClosed());
    newMovieUpToThePrice(b, "Brazil", "10");
    b.line("350");
    ASSERT_TRUE(b.waitForMenusClosed());

    const auto movies = recordsOnceWhole<MovieRecord>(file("nuevas.mto"), 2);
    ASSERT_EQ(movies.size(), 2u);
    MovieRecord rented = titanic();
    rented.status.assign("Alquilada");
    rented.renterCode = 15;
    EXPECT_EQ(movies[0].encode(), rented.encode());
    EXPECT_EQ(movies[1].title.view(), "Brazil");
    EXPECT_EQ(movies[1].code, 10);
    leave(b);
}

// On a disk that refuses record locks the program starts all the same, says so once, and
// works as for one counter.
TEST_F(TwoCountersE2e, ADiskWithoutLocksIsToldOnceAtStart) {
    TmuxSession counter(folder.path(), withShim("MERLANTO_SHIM_REFUSE_LOCKS=1"));
    ASSERT_TRUE(counter.waitFor(" Este disco no admite bloqueos de registros:"));
    EXPECT_NE(counter.row(7).find(" trabaje en un solo mostrador a la vez"), std::string::npos)
        << counter.screen();
    EXPECT_NE(counter.row(8).find(" PULSE UNA TECLA PARA CONTINUAR"), std::string::npos);
    EXPECT_NE(counter.row(2).find("Nuevo"), std::string::npos);  // on the first screen
    counter.keys("Space");
    ASSERT_TRUE(counter.waitForMenusClosed());

    newMemberUpToTheCode(counter, "Eva Mar");
    counter.line("17");
    ASSERT_TRUE(counter.waitForMenusClosed());
    EXPECT_EQ(counter.screen().find("bloqueos"), std::string::npos);
    const auto members = recordsOnceWhole<MemberRecord>(file("socios.mto"), 1);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name.view(), "Eva Mar");
    leave(counter);
}

}  // namespace
}  // namespace merlanto::test
