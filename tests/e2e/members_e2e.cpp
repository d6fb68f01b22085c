// The member commands on a real terminal: two members entered (one with an accented name), one
// found by its D.N.I., both listed page by page, all deleted, and the listing empty afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/file_waits.h"
#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Types the answers in order, answers[i] for prompts[i], so a caller may give at most five. Each
// answer waits for its own question, or the keys could land in the field before it. The closed
// menus at the end show that the command is over, so the caller can choose the next one. A failed
// ASSERT here leaves just this helper; the calling test goes on to its next step.
void enterMember(TmuxSession& session, const std::vector<std::string>& answers) {
    const char* prompts[] = {" Escriba el nombre completo del nuevo socio", " Escriba su D.N.I.",
                             " Escriba su direccion ", " Escriba su numero de telefono",
                             " Escriba el codigo de socio "};
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ASSERT_TRUE(session.waitFor(prompts[i]));
        session.text(answers[i]);
        session.keys("Enter");
    }
    ASSERT_TRUE(session.waitForMenusClosed());
}

TEST(MembersOnScreen, EnterFindListAndDeleteAll) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    const auto members = folder.path() / "socios.mto";

    enterMember(session, {"Ana Muñoz", "12345678", "Calle Mayor 1", "915551234", "7"});
    // A member takes 214 bytes however short the answers are, so the second one brings the file to
    // 428. Waiting for the length comes before reading the bytes, which could otherwise be read
    // before they are written.
    ASSERT_TRUE(fileLengthBecomes(members, 214));
    enterMember(session, {"Luis Gil", "87654321", "Plaza Sol 2", "600111222", "8"});
    ASSERT_TRUE(fileLengthBecomes(members, 428));
    // The record opens with the name's length byte and its characters: 9 for "Ana Muñoz", with one
    // byte for the ñ, so ten bytes are compared. The expected literal is split after \x09 because
    // the A that follows is a hex digit and would become part of the escape.
    const std::vector<std::uint8_t> bytes = readFileBytes(members);
    // The typed ñ is stored as its code page 437 byte.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10),
              "\x09"
              "Ana Mu\xA4oz");
    // The second record starts at byte 214: one length byte and the 8 characters of "Luis Gil" end
    // before byte 223.
    EXPECT_EQ(std::string(bytes.begin() + 214, bytes.begin() + 223), "\x08Luis Gil");

    ASSERT_TRUE(session.choose("Socio", " Buscar socio"));
    ASSERT_TRUE(session.waitFor("Introduzca el D.N.I. del socio a buscar"));
    session.text("87654321");
    session.keys("Enter");
    // The rows below are read once, with no wait of their own, so the card's first line has to be
    // waited for here.
    ASSERT_TRUE(session.waitForRow(6, "║ Nombre     : Luis Gil"));
    EXPECT_NE(session.row(7).find(" Direccion  : Plaza Sol 2"), std::string::npos);
    EXPECT_NE(session.row(8).find(" D.N.I.     : 87654321"), std::string::npos);
    EXPECT_NE(session.row(9).find(" Telefono   : 600111222"), std::string::npos);
    EXPECT_NE(session.row(10).find(" Codigo     : 8"), std::string::npos);
    EXPECT_NE(session.row(13).find(" PULSE UNA TECLA PARA CONTINUAR"), std::string::npos);
    session.text("x");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Socio", " Listar socios"));
    // The heading stands on the first page and puts the first member's name on row 7; on the next
    // page, without it, the name is on row 5.
    ASSERT_TRUE(session.waitForRow(5, " Listado de los socios "));
    ASSERT_TRUE(session.waitForRow(7, " Nombre     : Ana Muñoz"));
    EXPECT_NE(session.row(14).find(" PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR"),
              std::string::npos);
    session.keys("Down");  // an extended key is one key
    ASSERT_TRUE(session.waitForRow(5, " Nombre     : Luis Gil"));
    session.text("x");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Socio", " Borrar todos socios"));
    ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
    EXPECT_NE(session.row(6).find(" ¡¡ ATENCION !! Se van a borrar"), std::string::npos);
    // A single key answers the warning; no Enter follows.
    session.text("s");
    ASSERT_TRUE(session.waitForMenusClosed());
    // Deleting everyone empties the file but leaves it in the folder.
    EXPECT_TRUE(fileLengthBecomes(members, 0));
    EXPECT_TRUE(std::filesystem::exists(members));

    ASSERT_TRUE(session.choose("Socio", " Listar socios"));
    ASSERT_TRUE(session.waitForRow(7, " No se han encontrado socios"));
    session.text("x");
    ASSERT_TRUE(session.waitForMenusClosed());

    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(MembersOnScreen, NoAtTheWarningKeepsTheMembers) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    enterMember(session, {"Eva", "1", "Mar 3", "2", "3"});
    const auto members = folder.path() / "socios.mto";
    ASSERT_TRUE(fileLengthBecomes(members, 214));
    // Taken after the length has reached 214, so the copy holds the whole new record.
    const std::vector<std::uint8_t> before = readFileBytes(members);
    ASSERT_TRUE(session.choose("Socio", " Borrar todos socios"));
    ASSERT_TRUE(session.waitFor(" ¿Desea Continuar? (S/N) "));
    session.text("n");
    ASSERT_TRUE(session.waitForMenusClosed());
    // The menus have closed, so the n has been handled and the comparison isn't made too early.
    EXPECT_EQ(readFileBytes(members), before);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
