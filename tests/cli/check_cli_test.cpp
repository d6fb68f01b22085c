// merlanto check through the built program: a sound shop, a table of damaged ones with the
// line each damage gives, and the repair, which removes a torn end and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

TEST(Check, ASoundShopIsSaidSoWithStatusZero) {
    // The file names used below carry no folder, so the TestFolder has to come first: it makes its
    // folder the current one.
    TestFolder folder;
    writeSmallShop();
    const CliRun run = runMerlanto(folder.path(), {"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "socios.mto: 2 whole records\n"
              "nuevas.mto: 3 whole records\n"
              "juegos.mto: 2 whole records\n"
              "the three files are sound\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::string>{"juegos.mto", "nuevas.mto", "socios.mto"}));
}

// One row of the table: CheckOfADamagedShop writes the small shop, calls damage on it and compares
// the problem lines with these. The damage is a function because the table is built before any
// shop exists.
struct Damage {
    const char* name;
    std::function<void()> damage;
    std::vector<std::string> lines;  // the problem lines, in the order they are printed
};

// GoogleTest finds this by its name and argument types and prints the case's name with it, instead
// of the struct's bytes.
void PrintTo(const Damage& c, std::ostream* out) {
    *out << c.name;
}

// Reads the whole file and writes it back with the bytes added. They need not make a whole record,
// which is how the torn ends here are made.
void appendBytes(std::string_view file, const Bytes& more) {
    Bytes bytes = readFileBytes(file);
    bytes.insert(bytes.end(), more.begin(), more.end());
    writeFileBytes(file, bytes);
}

// Adds one whole record. The small shop has movies 0 to 2, so the first movie added is record 3 in
// the expected lines and the next is record 4.
void appendMovie(const MovieRecord& movie) {
    const auto bytes = movie.encode();
    appendBytes(MOVIES_FILE, Bytes(bytes.begin(), bytes.end()));
}

class CheckOfADamagedShop : public testing::TestWithParam<Damage> {};

TEST_P(CheckOfADamagedShop, NamesTheDamageWithStatusOneAndChangesNothing) {
    TestFolder folder;
    writeSmallShop();
    GetParam().damage();
    // One case puts a folder where the movies file was, which cannot be read as bytes, so the
    // comparison before and after is made only for a regular file.
    const bool moviesAFile = fs::is_regular_file(MOVIES_FILE);
    const Bytes movies = moviesAFile ? readFileBytes(MOVIES_FILE) : Bytes{};
    const CliRun run = runMerlanto(folder.path(), {"check"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> problems;
    std::size_t from = 0;
    // Takes the output apart at its newlines: for "a\nbc\n", from goes 0, 2, 5 and the loop ends
    // at the size.
    while (from < run.out.size()) {
        const std::size_t end = run.out.find('\n', from);
        const std::string line = run.out.substr(from, end - from);
        from = end + 1;
        // Counts of records, the total and a missing file are no problems, so they are left out.
        // The singular "1 whole record" is not matched, so a damage here must not leave a file
        // with exactly one record.
        if (!line.ends_with(" whole records") && !line.ends_with(" found") &&
            !line.ends_with(" missing; the counter creates it empty at its next start")) {
            problems.push_back(line);
        }
    }
    EXPECT_EQ(problems, GetParam().lines) << run.out;
    const std::size_t count = GetParam().lines.size();
    EXPECT_TRUE(run.out.ends_with(std::to_string(count) +
                                  (count == 1 ? " problem found\n" : " problems found\n")))
        << run.out;
    if (moviesAFile) {
        EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
    }
    EXPECT_FALSE(fs::exists("nuevas.mto.bak"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOfADamagedShop,
    testing::Values(
        Damage{"torn_end",
               [] { appendBytes(MOVIES_FILE, Bytes(37, 0x55)); },
               {"nuevas.mto: 37 bytes after the last whole record (a torn write)"}},
        Damage{"overlong_length_byte",
               [] {
                   // The offset passes game 0 and, in game 1, the name's length byte and its 100
                   // characters (0 to 100), which puts it on the console's length byte.
                   Bytes games = readFileBytes(GAMES_FILE);
                   games[GameRecord::size + 101] = 180;  // the second game's console
                   writeFileBytes(GAMES_FILE, games);
               },
               {"juegos.mto: record 1: console: length byte 180 is beyond the field's 100 "
                "characters"}},
        Damage{"unknown_status",
               [] { appendMovie(shopMovie(10, "Otra", "Prestada")); },
               {"nuevas.mto: record 3: status \"Prestada\" is not one the program writes"}},
        Damage{"game_status_on_a_movie",
               [] { appendMovie(shopMovie(10, "Otra", "Alquilado")); },
               {"nuevas.mto: record 3: status \"Alquilado\" is not one the program writes"}},
        Damage{"movies_sharing_a_code",
               [] {
                   // The shop's record 1 already has code 8. Each copy is reported against that
                   // first holder, not against the other copy, so three records give two lines.
                   appendMovie(shopMovie(8, "Copia", "Disponible"));
                   appendMovie(shopMovie(8, "Otra copia", "Disponible"));
               },
               {"nuevas.mto: records 1 and 3 share code 8",
                "nuevas.mto: records 1 and 4 share code 8"}},
        Damage{"games_sharing_a_code",
               [] {
                   const auto bytes = shopGame(3, "Tetris 2", "Disponible").encode();
                   appendBytes(GAMES_FILE, Bytes(bytes.begin(), bytes.end()));
               },
               {"juegos.mto: records 0 and 2 share code 3"}},
        Damage{"rented_to_no_member",
               [] { appendMovie(shopMovie(10, "Otra", "Alquilada", 99)); },
               {"nuevas.mto: record 3: rented to member 99, but no member has that code"}},
        Damage{"members_deleted_after_a_rental",
               [] { writeFileBytes(MEMBERS_FILE, {}); },
               {"nuevas.mto: record 1: rented to member 15, but no member has that code"}},
        Damage{"rating_the_counter_never_writes",
               [] {
                   MovieRecord movie = shopMovie(10, "Otra", "Disponible");
                   movie.rating = 7;
                   appendMovie(movie);
                   // A code of its own, so that the second movie gives its rating's line only and
                   // not a shared code as well. The ratings 7 and 0 lie on either side of the
                   // range 1 to 4.
                   movie.code = 11;
                   movie.rating = 0;
                   appendMovie(movie);
               },
               {"nuevas.mto: record 3: rating 7 is outside 1 to 4, which the counter never "
                "writes (an import refuses it)",
                "nuevas.mto: record 4: rating 0 is outside 1 to 4, which the counter never "
                "writes (an import refuses it)"}},
        Damage{"members_file_missing_after_a_rental",
               [] { fs::remove(MEMBERS_FILE); },
               {"nuevas.mto: record 1: rented to member 15, but no member has that code"}},
        Damage{"folder_in_a_files_place",
               [] {
                   // The file has to go first, as a folder cannot be created under a name that a
                   // file holds.
                   fs::remove(MOVIES_FILE);
                   fs::create_directory(MOVIES_FILE);
               },
               {"nuevas.mto: cannot open nuevas.mto: is a folder (error 5)"}}),
    [](const testing::TestParamInfo<Damage>& testCase) {
        // This becomes part of the test's name, so each case needs a unique one made of letters,
        // digits and underscores.
        return std::string(testCase.param.name);
    });

TEST(CheckRepair, RemovesOnlyTheTornEndAndKeepsTheFileAsItWas) {
    TestFolder folder;
    writeSmallShop();
    // Goes in before whole is read, so whole contains the unknown status and the repair has to
    // leave it there.
    appendMovie(shopMovie(10, "Otra", "Prestada"));
    const Bytes whole = readFileBytes(MOVIES_FILE);
    // The tail is shorter than one movie record; otherwise part of it would count as a record and
    // fewer bytes would be removed.
    appendBytes(MOVIES_FILE, Bytes(500, 0x55));
    const Bytes torn = readFileBytes(MOVIES_FILE);
    const Bytes games = readFileBytes(GAMES_FILE);

    const CliRun run = runMerlanto(folder.path(), {"check", "--repair"});
    // The unknown status is still there: a repair changes nothing else.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("nuevas.mto: repaired: 500 bytes removed; the file as it was is in "
                           "nuevas.mto.bak\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("1 problem found\n")) << run.out;
    EXPECT_EQ(readFileBytes(MOVIES_FILE), whole);
    EXPECT_EQ(readFileBytes("nuevas.mto.bak"), torn);
    EXPECT_EQ(readFileBytes(GAMES_FILE), games);
    EXPECT_FALSE(fs::exists("juegos.mto.bak"));
    // parse takes the whole log as one JSON value and throws if more follows, so this also shows
    // that the repair wrote a single entry.
    const nlohmann::json entry = nlohmann::json::parse(fileText("merlanto.log"));
    EXPECT_EQ(entry["action"], "repair");
    EXPECT_EQ(entry["removed_bytes"], 500);

    // Once repaired, the check finds the rest only, and a second repair has nothing to do.
    const CliRun again = runMerlanto(folder.path(), {"check", "--repair"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out.find("repaired"), std::string::npos);
    // Still the torn file: the second run has not replaced the backup with a copy of the repaired
    // one.
    EXPECT_EQ(readFileBytes("nuevas.mto.bak"), torn);
}

TEST(CheckRepair, ATornEndAloneRepairedLeavesASoundShop) {
    TestFolder folder;
    writeSmallShop();
    appendBytes(MEMBERS_FILE, Bytes(3, 0));
    // With --repair the status tells how the shop is afterwards, so a torn end that was the only
    // damage gives 0.
    EXPECT_EQ(runMerlanto(folder.path(), {"check", "--repair"}).status, 0);
    EXPECT_EQ(runMerlanto(folder.path(), {"check"}).status, 0);
}

// A missing file is what the counter creates empty at its next start: told, and no problem.
TEST(Check, AMissingFileIsToldAndIsNoProblem) {
    TestFolder folder;
    writeSmallShop();
    fs::remove(GAMES_FILE);
    const CliRun run = runMerlanto(folder.path(), {"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "socios.mto: 2 whole records\n"
              "nuevas.mto: 3 whole records\n"
              "juegos.mto: missing; the counter creates it empty at its next start\n"
              "the files there are sound\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(GAMES_FILE));
}

TEST(Check, AnEmptyFolderIsThreeMissingFilesAndNoProblem) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), {"check", "--repair"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "socios.mto: missing; the counter creates it empty at its next start\n"
              "nuevas.mto: missing; the counter creates it empty at its next start\n"
              "juegos.mto: missing; the counter creates it empty at its next start\n"
              "no record file is here yet; the counter creates them at its first start\n");
    // Not even --repair creates anything in an empty folder, a log entry included.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

TEST(Check, OneOfEachIsNotCountedInThePlural) {
    TestFolder folder;
    writeRecords<MovieRecord>(MOVIES_FILE, {shopMovie(7, "Titanic", "Disponible")});
    writeRecords<GameRecord>(GAMES_FILE, {shopGame(3, "Tetris", "Prestado")});
    writeRecords<MemberRecord>(MEMBERS_FILE, {shopMember(15, "Ana")});
    appendBytes(MEMBERS_FILE, Bytes(1, 0));
    const CliRun run = runMerlanto(folder.path(), {"check"});
    EXPECT_EQ(run.status, 1);
    // A torn end is told after its file's count, a record's problem before it.
    EXPECT_EQ(run.out,
              "socios.mto: 1 whole record\n"
              "socios.mto: 1 byte after the last whole record (a torn write)\n"
              "nuevas.mto: 1 whole record\n"
              "juegos.mto: record 0: status \"Prestado\" is not one the program writes\n"
              "juegos.mto: 1 whole record\n"
              "2 problems found\n");
}

}  // namespace
}  // namespace merlanto::test
