// What a shop keeper sees when things go wrong on a real terminal: a record file that cannot be
// opened ends the program with a clear message and the terminal restored, and typing that makes
// no sense (letters the screen has no glyph for, storms of keys) loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

void expectRestored(TmuxSession& session) {
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}#{mouse_button_flag}"), "00");
}

TEST(Robustness, AReadOnlyMoviesFileStopsTheStartWithItsErrorAndIsLeftAsItWas) {
    TestFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const std::vector<std::uint8_t> movies(1431, 0x41);
    writeFileBytes(folder.path() / "nuevas.mto", movies);
    std::filesystem::permissions(folder.path() / "nuevas.mto",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    SessionOptions options;
    options.asOrdinaryUser = true;
    TmuxSession session(folder.path(), options);
    EXPECT_EQ(session.waitForExit(), 5);
    EXPECT_TRUE(session.waitFor("Runtime error 005 at open nuevas.mto."));
    expectRestored(session);
    EXPECT_EQ(readFileBytes(folder.path() / "nuevas.mto"), movies);
}

TEST(Robustness, AFolderInPlaceOfTheGamesFileStopsTheStart) {
    TestFolder folder;
    std::filesystem::create_directory(folder.path() / "juegos.mto");
    TmuxSession session(folder.path());
    EXPECT_EQ(session.waitForExit(), 5);
    EXPECT_TRUE(session.waitFor("Runtime error 005 at open juegos.mto."));
    expectRestored(session);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nuevas.mto"));
}

// Enters a member whose name is typed by `typeName` and returns the name's bytes in the file.
std::string memberNameAfter(TmuxSession& session, const std::filesystem::path& folder,
                            const std::function<void()>& typeName) {
    EXPECT_TRUE(session.choose("Socio", " Nuevo socio"));
    EXPECT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
    typeName();
    session.keys("Enter");
    EXPECT_TRUE(session.waitFor(" Escriba su D.N.I."));
    session.line("1");
    EXPECT_TRUE(session.waitFor(" Escriba su direccion"));
    session.line("c");
    EXPECT_TRUE(session.waitFor(" Escriba su numero de telefono"));
    session.line("2");
    EXPECT_TRUE(session.waitFor(" Escriba el codigo de socio"));
    session.line("3");
    EXPECT_TRUE(session.waitForMenusClosed());
    const auto bytes = readFileBytes(folder / "socios.mto");
    if (bytes.size() < 214) return "";
    const std::size_t start = bytes.size() - 214;
    return std::string(bytes.begin() + static_cast<long>(start) + 1,
                       bytes.begin() + static_cast<long>(start) + 1 + bytes[start]);
}

TEST(Robustness, LettersWithoutAGlyphAreDroppedAndTheRestKept) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    const std::string name =
        memberNameAfter(session, folder.path(), [&] { session.text("Ana 日本 ☃ Ñu 😀!"); });
    EXPECT_EQ(name, "Ana   \xA5u !");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Robustness, AStormOfKeysAtAQuestionLosesNothing) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    std::mt19937 random(7);
    const std::string name = memberNameAfter(session, folder.path(), [&] {
        for (int burst = 0; burst < 10; ++burst) {
            std::vector<int> bytes;
            while (bytes.size() < 60) {
                const int b = static_cast<int>(random() % 128);
                // Not the keys that end the line, the program or start a key sequence.
                if (b == 3 || b == 10 || b == 13 || b == 27) continue;
                bytes.push_back(b);
            }
            session.hex(bytes);
        }
        session.keys("Escape");  // clears the line
        // A letter right behind Esc would read as Alt with that letter, as from the keyboard;
        // Ctrl+Z, which the editor ignores, keeps them apart however late the program reads.
        session.keys("C-z");
        session.text("Despues de la tormenta");
    });
    EXPECT_EQ(name, "Despues de la tormenta");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
