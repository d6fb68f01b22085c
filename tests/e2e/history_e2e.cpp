// The history and the command-line side next to the real program: a game rented at the
// counter in a real terminal leaves its line in merlanto.log, which `merlanto history` prints,
// and the export and the check run on the folder while the counter is open.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

GameRecord tetris() {
    return game({.name = "Tetris", .console = "Game Boy", .code = 7, .price = 25, .quantity = 3});
}

TEST(HistoryOnTerminal, AGameRentedAtTheCounterIsInTheHistory) {
    TestFolder folder;
    writeRecords<GameRecord>(folder.path() / "juegos.mto", {tetris()});
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    // While the counter is open, the command line reads the same files.
    const std::string merlanto = shellQuote(MERLANTO_BINARY);
    const std::string inFolder = " -C " + shellQuote(folder.path().string());
    EXPECT_EQ(runCommand(merlanto + " check" + inFolder + " | tail -n 1"),
              "the three files are sound\n");
    EXPECT_EQ(runCommand(merlanto + " export" + inFolder + " --output " +
                         shellQuote(folder.path().string()) + " >/dev/null && tail -n 1 " +
                         shellQuote((folder.path() / "games.csv").string())),
              "7,Tetris,Game Boy,25,3,Disponible\r\n");

    ASSERT_TRUE(session.choose("Cambios", " Alquilar juego"));
    ASSERT_TRUE(session.waitForRow(6, "Introduzca el n° de juego a alquilar "));
    session.text("7");
    session.keys("Enter");
    ASSERT_TRUE(session.waitForRow(13, " ¿Alquilar? (S/N) "));
    session.text("s");
    ASSERT_TRUE(session.waitForRow(14, "Alquilado"));

    // The line is there as soon as the record is, with the program still waiting for a key.
    std::ifstream log(folder.path() / "merlanto.log");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    const nlohmann::json entry = nlohmann::json::parse(line);
    EXPECT_EQ(entry["action"], "rental");
    EXPECT_EQ(entry["file"], "juegos.mto");
    EXPECT_EQ(entry["before"]["status"], "Disponible");
    EXPECT_EQ(entry["after"]["status"], "Alquilado");
    EXPECT_FALSE(std::getline(log, line));

    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);

    const std::string printed = runCommand(merlanto + " history" + inFolder + " --game 7");
    EXPECT_NE(printed.find("  rental  juegos.mto record 0  game 7 \"Tetris\"\n"), std::string::npos)
        << printed;
}

// `merlanto -C FOLDER` is the full screen on the shop in FOLDER, wherever it is started: the files
// it creates, the records it reads and the history it writes are that folder's.
TEST(FolderOption, StartsTheFullScreenOnTheShopInThatFolder) {
    TestFolder folder;
    std::filesystem::create_directory("tienda");
    writeRecords<GameRecord>(folder.path() / "tienda" / "juegos.mto", {tetris()});
    SessionOptions options;
    options.arguments = {"-C", "tienda"};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "tienda" / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name;
    }
    ASSERT_TRUE(session.choose("Cambios", " Alquilar juego"));
    ASSERT_TRUE(session.waitForRow(6, "Introduzca el n° de juego a alquilar "));
    session.line("7");
    ASSERT_TRUE(session.waitForRow(13, " ¿Alquilar? (S/N) "));
    session.text("s");
    ASSERT_TRUE(session.waitForRow(14, "Alquilado"));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "tienda" / "merlanto.log"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "merlanto.log"));
}

}  // namespace
}  // namespace merlanto::test
