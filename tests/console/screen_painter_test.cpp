// The painter through real terminal descriptions: an update sends only what changed, changes
// the style only where it differs, never ends with a reset, and starts over with a cleared
// window when the terminal's contents are not known.
#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "console/terminal_description.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_palette.h"

namespace merlanto {
namespace {

// A painter for one terminal type, with what it paints with.
struct PainterFor {
    explicit PainterFor(const char* term, GlyphTable::Charset charset = GlyphTable::Charset::utf8)
        : description(term),
          palette(description),
          glyphs(charset, description.text(TextCapability::lineDrawingPairs)),
          painter(description, palette, glyphs) {}

    TerminalDescription description;
    Palette palette;
    GlyphTable glyphs;
    ScreenPainter painter;
};

void writeText(Screen& screen, std::string_view text) {
    for (const char c : text)
        screen.write(static_cast<std::uint8_t>(c));
}

constexpr std::string_view kXtermReset = "\033(B\033[m";

TEST(ScreenPainter, AScreenAlreadyShownSendsNothing) {
    PainterFor xterm("xterm-256color");
    Screen screen;
    writeText(screen, "Nuevo socio");
    EXPECT_FALSE(xterm.painter.update(screen).empty());
    EXPECT_EQ(xterm.painter.update(screen), "");
    screen.moveCursor(5, 5);
    EXPECT_EQ(xterm.painter.update(screen), "\033[5;5H") << "the cursor alone";
}

TEST(ScreenPainter, LettersTypedInTheirColoursGoOutAsTheLettersAlone) {
    PainterFor xterm("xterm-256color");
    Screen screen;
    screen.setTextColor(2);
    writeText(screen, " Escriba el nombre completo del nuevo socio");
    screen.moveCursor(1, 2);
    xterm.painter.update(screen);
    screen.setTextColor(10);
    screen.write('A');
    const std::string first = xterm.painter.update(screen);
    EXPECT_EQ(first, "\033[92mA") << "the colour that differs, the letter";
    screen.write('n');
    EXPECT_EQ(xterm.painter.update(screen), "n");
    screen.write('a');
    EXPECT_EQ(xterm.painter.update(screen), "a");
}

TEST(ScreenPainter, AStyleIsResetOnlyToTurnSomethingOff) {
    PainterFor xterm("xterm-256color");
    Screen screen;
    xterm.painter.update(screen);
    screen.setTextColor(14 + 16);  // blinking yellow
    screen.setBackground(1);
    screen.write('X');
    const std::string blinking = xterm.painter.update(screen);
    EXPECT_EQ(blinking.find(kXtermReset), std::string::npos) << blinking;
    EXPECT_NE(blinking.find("\033[5m"), std::string::npos) << blinking;
    screen.setTextColor(14);  // the same yellow, steady
    screen.write('Y');
    const std::string steady = xterm.painter.update(screen);
    EXPECT_EQ(steady, std::string(kXtermReset) + "\033[93m\033[44mY") << "blink off takes a reset";
}

TEST(ScreenPainter, AForgottenScreenIsClearedAndPaintedWhole) {
    PainterFor xterm("xterm-256color");
    Screen screen;
    for (int i = 0; i < 24 * 80; ++i)
        screen.write(static_cast<std::uint8_t>('a' + i % 26));
    xterm.painter.update(screen);
    xterm.painter.forgetShown();
    const std::string again = xterm.painter.update(screen);
    EXPECT_EQ(again.find(std::string(kXtermReset) + "\033[H\033[2J"), 0u) << again.substr(0, 40);
    std::size_t letters = 0;
    for (const char c : again)
        letters += c >= 'a' && c <= 'z' ? 1 : 0;
    EXPECT_GE(letters, 24u * 80u);
}

TEST(ScreenPainter, BlanksAreErasedWhereTheTerminalErasesInTheBackgroundColour) {
    Screen screen;
    screen.setWindow(1, 3, 80, 23);
    screen.setBackground(4);
    screen.clearWindow();
    screen.setWindow(1, 1, 80, 25);
    PainterFor xterm("xterm-256color");  // background-colour erase
    PainterFor tmux("tmux-256color");    // erases in the terminal's own colours
    const std::string erased = xterm.painter.update(screen);
    const std::string written = tmux.painter.update(screen);
    EXPECT_NE(erased.find("\033[K"), std::string::npos);
    EXPECT_EQ(written.find("\033[K"), std::string::npos);
    EXPECT_LT(erased.size() * 4, written.size());
}

TEST(ScreenPainter, EightColoursShowTheBrightOnesAsBold) {
    PainterFor xterm("xterm");
    Screen screen;
    xterm.painter.update(screen);
    screen.setTextColor(10);  // light green
    screen.write('A');
    EXPECT_EQ(xterm.painter.update(screen), "\033[1m\033[32mA");
}

TEST(ScreenPainter, WithoutUnicodeLineDrawingGoesInTheTerminalsAlternateSet) {
    PainterFor xterm("xterm-256color", GlyphTable::Charset::ascii);
    Screen screen;
    xterm.painter.update(screen);
    screen.write(176);  // a shade
    screen.write(205);  // a double line
    screen.write('A');
    EXPECT_EQ(xterm.painter.update(screen), "\033(0aq\033(BA");
}

// Where the terminal scrolls as soon as its last cell is written, that cell is written with its
// margins off, so the screen stays where it is.
TEST(ScreenPainter, TheBottomRightCellNeverScrollsTheTerminal) {
    PainterFor qansi("qansi");
    ASSERT_TRUE(qansi.description.flag(FlagCapability::autoMargins));
    ASSERT_FALSE(qansi.description.flag(FlagCapability::wrapWaits));
    Screen screen;
    qansi.painter.update(screen);
    screen.setWindow(80, 25, 80, 25);
    screen.setBackground(4);
    screen.clearWindow();
    const std::string bytes = qansi.painter.update(screen);
    const std::string off = qansi.description.text(TextCapability::marginsOff);
    const std::string on = qansi.description.text(TextCapability::marginsOn);
    const std::size_t cell = bytes.find(off + " " + on);
    EXPECT_NE(cell, std::string::npos) << bytes;
}

}  // namespace
}  // namespace merlanto
