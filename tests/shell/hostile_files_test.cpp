// Record files as a shop may find them after a crash, a copy from elsewhere or a bad disk:
// empty, torn, with text lengths past their fields, full of random bytes. Every command that
// reads them goes through without a crash, and nothing but the fields a command changes is
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"
#include "support/program_run.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Bytes;
using test::Ending;
using test::ScriptedTerminal;

// One pass over every command that reads the files, answering with the codes the fixtures use.
void everyReadingCommand(ScriptedTerminal& terminal) {
    terminal.choose("Listar", " Listar peliculas");  // page through
    for (int i = 0; i < 6; ++i)
        terminal.byte(' ');
    terminal.choose("Listar", " Listar juegos");
    for (int i = 0; i < 6; ++i)
        terminal.byte(' ');
    terminal.choose("Socio", " Listar socios");
    for (int i = 0; i < 6; ++i)
        terminal.byte(' ');
    terminal.choose("Listar", " Buscar pelicula");  // movie 1
    terminal.line("1");
    for (int i = 0; i < 4; ++i)
        terminal.byte(' ');
    terminal.choose("Listar", " Listar por año");
    terminal.line("0");
    terminal.byte(' ');
    terminal.choose("Socio", " Buscar socio");
    terminal.line("0");
    terminal.byte(' ');
    terminal.choose("Cambios", " Alquilar pelicula");  // movie 1, member 0: no to everything
    terminal.line("1");
    for (int i = 0; i < 4; ++i)
        terminal.byte('n');
    terminal.choose("Cambios", " Devolver pelicula");  // movie 1: no
    terminal.line("1");
    for (int i = 0; i < 4; ++i)
        terminal.byte('n');
    terminal.choose("Cambios", " Alquilar juego");  // game 1: no
    terminal.line("1");
    for (int i = 0; i < 4; ++i)
        terminal.byte('n');
    terminal.choose("Cambios", " Devolver juego");  // game 1: no
    terminal.line("1");
    for (int i = 0; i < 4; ++i)
        terminal.byte('n');
    terminal.choose("Cambios", " Cambiar datos pelicula");  // movie 1: a field that is none
    terminal.line("1");
    terminal.byte(' ');
    terminal.line("0");
}

Bytes randomBytes(std::size_t count, std::uint32_t start) {
    std::mt19937 random(start);
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Every text of every record claims 255 characters, more than any field holds.
Bytes overlongTexts(std::size_t recordSize, const std::vector<std::size_t>& textOffsets,
                    int records) {
    Bytes bytes(recordSize * records, 'x');
    for (int r = 0; r < records; ++r) {
        for (std::size_t offset : textOffsets)
            bytes[r * recordSize + offset] = 255;
    }
    return bytes;
}

struct FileSet {
    const char* name;
    Bytes movies;
    Bytes games;
    Bytes members;
};

TEST(HostileFiles, EveryReadingCommandGoesThroughAndWritesNothing) {
    Bytes tornMovies = randomBytes(MovieRecord::size * 2 + 700, 1);
    const std::vector<FileSet> sets = {
        {"empty", {}, {}, {}},
        {"torn", tornMovies, randomBytes(GameRecord::size + 100, 2),
         randomBytes(MemberRecord::size * 3 + 13, 3)},
        {"overlong texts",
         overlongTexts(MovieRecord::size, {24, 225, 426, 627, 828, 1029, 1230}, 2),
         overlongTexts(GameRecord::size, {0, 101, 208}, 2),
         overlongTexts(MemberRecord::size, {0, 105}, 2)},
        {"random", randomBytes(MovieRecord::size * 20, 4), randomBytes(GameRecord::size * 20, 5),
         randomBytes(MemberRecord::size * 20, 6)},
    };
    for (const FileSet& set : sets) {
        SCOPED_TRACE(set.name);
        test::TestFolder folder;
        test::writeFileBytes("nuevas.mto", set.movies);
        test::writeFileBytes("juegos.mto", set.games);
        test::writeFileBytes("socios.mto", set.members);
        ScriptedTerminal terminal;
        everyReadingCommand(terminal);
        const auto outcome = test::runWholeProgram(terminal);
        EXPECT_EQ(outcome.ending, Ending::scriptEnded) << outcome.message;
        EXPECT_EQ(terminal.eventsLeft(), 0u);
        // The listings paged (their headings may scroll away under long texts).
        EXPECT_TRUE(test::anyScreenWith(terminal, "PARA CONTINUAR O ESCAP") ||
                    test::anyScreenWith(terminal, " No se han encontrado peliculas"));
        for (const char* text :
             {"Introduzca el codigo de pelicula a buscar", "Introduzca el año",
              "Introduzca el D.N.I. del socio a buscar", "Introduzca el n° de pelicula a alquilar",
              "Introduzca el n° de pelicula a devolver", "Introduzca el n° de juego a alquilar",
              "Introduzca el n° de juego a devolver",
              "Introduzca el codigo de pelicula a modificar"}) {
            EXPECT_TRUE(test::anyScreenWith(terminal, text)) << text;
        }
        // The refusals wrote nothing; a field number outside 1 to 10 writes the record back as
        // it was read, byte for byte.
        EXPECT_EQ(test::readFileBytes("nuevas.mto"), set.movies);
        EXPECT_EQ(test::readFileBytes("juegos.mto"), set.games);
        EXPECT_EQ(test::readFileBytes("socios.mto"), set.members);
    }
}

TEST(HostileFiles, ATornFileIsMadeWholeByTheNextAppendAndNothingWholeIsLost) {
    test::TestFolder folder;
    const Bytes whole = randomBytes(MemberRecord::size * 2, 7);
    Bytes torn = whole;
    torn.resize(whole.size() + 50, 0xEE);
    test::writeFileBytes("socios.mto", torn);
    ScriptedTerminal terminal;
    terminal.choose("Socio", " Nuevo socio");
    for (const char* answer : {"Nuevo", "1", "Calle", "2", "3"})
        terminal.line(answer);
    EXPECT_EQ(test::runWholeProgram(terminal).ending, Ending::scriptEnded);
    const Bytes after = test::readFileBytes("socios.mto");
    ASSERT_EQ(after.size(), MemberRecord::size * 3);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), after.begin()));
    EXPECT_EQ(after[whole.size()], 5);  // the new member's name length
}

}  // namespace
}  // namespace merlanto
