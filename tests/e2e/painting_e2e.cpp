// What the painter sends, on real terminals: screens made at random come out on tmux cell for
// cell, glyph, colours and cursor, on terminals with and without background-colour erase, with
// 16 or 8 colours, and without UTF-8; a SIGWINCH that leaves the size as it was sends nothing,
// and a new size is painted once however many signals announce it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "console/screen.h"
#include "console/terminal_description.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_palette.h"
#include "e2e/process_watch.h"
#include "e2e/pty_session.h"
#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using std::chrono::milliseconds;

// One cell as tmux shows it.
struct ShownCell {
    char32_t character = U' ';
    TerminalStyle style;
};

// Applies the parameters of one SGR sequence to `style`.
void applySgr(const std::string& parameters, TerminalStyle& style) {
    std::vector<int> codes;
    std::istringstream in(parameters);
    for (std::string code; std::getline(in, code, ';');)
        codes.push_back(code.empty() ? 0 : std::stoi(code));
    if (codes.empty()) codes.push_back(0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) style = TerminalStyle{};
        if (code == 1) style.bold = true;
        if (code == 22) style.bold = false;
        if (code == 5) style.blink = true;
        if (code == 25) style.blink = false;
        if (code == 7) style.reverse = true;
        if (code == 27) style.reverse = false;
        if (code >= 30 && code <= 37) style.foreground = code - 30;
        if (code >= 90 && code <= 97) style.foreground = code - 90 + 8;
        if (code == 39) style.foreground = -1;
        if (code >= 40 && code <= 47) style.background = code - 40;
        if (code >= 100 && code <= 107) style.background = code - 100 + 8;
        if (code == 49) style.background = -1;
        if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? style.foreground : style.background) = codes[i + 2];
            i += 2;
        }
    }
}

// The rows of `capture-pane -p -e`: cells with their style (the line-drawing set's characters
// as its letters). A row ends where tmux stops; the
// cells after it are blank.
std::vector<std::vector<ShownCell>> parseCapture(const std::string& capture) {
    std::vector<std::vector<ShownCell>> rows(1);
    TerminalStyle style;
    for (std::size_t at = 0; at < capture.size();) {
        const auto byte = static_cast<unsigned char>(capture[at]);
        if (byte == '\n') {
            rows.emplace_back();
            ++at;
        } else if (byte == 0x1b && at + 1 < capture.size() && capture[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7e))
                ++end;
            if (end < capture.size() && capture[end] == 'm')
                applySgr(capture.substr(at + 2, end - at - 2), style);
            at = end + 1;
        } else if (byte < 0x20) {
            ++at;  // the shifts in and out of the line-drawing set
        } else {
            const Utf8Char decoded = decodeUtf8At(capture, at);
            rows.back().push_back(ShownCell{decoded.used > 0 ? decoded.codePoint : U'?', style});
            at += decoded.used > 0 ? decoded.used : 1;
        }
    }
    return rows;
}

struct PaintCase {
    const char* name;
    const char* term;
    const char* lang;
};

void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.term << " in " << c.lang;
}

class RandomScreens : public ::testing::TestWithParam<PaintCase> {};

// The cells and cursor a frame of the probe left in its file.
struct Frame {
    std::vector<Cell> cells;
    int cursorColumn = 0;
    int cursorRow = 0;
};

std::optional<Frame> readFrame(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 2 * Screen::columns * Screen::rows + 2) return std::nullopt;
    Frame frame;
    for (std::size_t at = 0; at + 1 < bytes.size() - 2; at += 2)
        frame.cells.push_back(
            Cell{static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1])});
    frame.cursorColumn = static_cast<unsigned char>(bytes[bytes.size() - 2]);
    frame.cursorRow = static_cast<unsigned char>(bytes[bytes.size() - 1]);
    return frame;
}

// What the terminal should show for the cells the program paints.
class ExpectedLook {
  public:
    ExpectedLook(const char* term, bool utf8)
        : description_(term),
          palette_(description_),
          glyphs_(utf8 ? GlyphTable::Charset::utf8 : GlyphTable::Charset::ascii,
                  description_.text(TextCapability::lineDrawingPairs)),
          utf8_(utf8) {}

    // Whether `shown` (nothing: left out by tmux at the end of its row) shows `cell`.
    bool shows(const Cell& cell, const ShownCell* shown) const {
        const char32_t character = utf8_ ? cp437Glyphs[cell.character]
                                         : static_cast<char32_t>(static_cast<unsigned char>(
                                               glyphs_[cell.character].bytes[0]));
        const TerminalStyle want = palette_.styleOf(cell.attribute);
        // tmux leaves out the blanks at the end of a row; of a blank only the background shows.
        if (shown == nullptr) return character == U' ';
        if (character == U' ')
            return shown->character == U' ' && shown->style.background == want.background;
        return shown->character == character && shown->style.foreground == want.foreground &&
               shown->style.background == want.background && shown->style.bold == want.bold &&
               shown->style.blink == want.blink;
    }

  private:
    TerminalDescription description_;
    Palette palette_;
    GlyphTable glyphs_;
    bool utf8_;
};

// Where the terminal shows `frame` otherwise, and how many such cells there are; empty when
// nowhere.
std::string firstDifference(const Frame& frame, const std::string& capture,
                            const ExpectedLook& look) {
    const std::vector<std::vector<ShownCell>> shown = parseCapture(capture);
    int differences = 0;
    std::string first;
    for (int row = 0; row < Screen::rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        for (int column = 0; column < Screen::columns; ++column) {
            const auto c = static_cast<std::size_t>(column);
            const Cell& cell = frame.cells[r * Screen::columns + c];
            const ShownCell* cellShown =
                r < shown.size() && c < shown[r].size() ? &shown[r][c] : nullptr;
            if (look.shows(cell, cellShown)) continue;
            if (differences++ == 0)
                first = "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                        " (byte " + std::to_string(cell.character) + ", attribute " +
                        std::to_string(cell.attribute) + ")";
        }
    }
    return differences == 0 ? std::string()
                            : first + ", " + std::to_string(differences) + " in all";
}

TEST_P(RandomScreens, ComeOutOnTheTerminalCellForCell) {
    const PaintCase c = GetParam();
    const bool utf8 = std::string_view(c.lang).find("UTF-8") != std::string_view::npos;
    const ExpectedLook look(c.term, utf8);
    TestFolder folder;
    SessionOptions options;
    options.term = c.term;
    options.lang = c.lang;
    options.program = MERLANTO_PAINT_PROBE;
    options.environment = {"PAINT_PROBE_START=" +
                           std::to_string(std::hash<std::string>{}(c.name) % 1000)};
    TmuxSession session(folder.path(), options);
    constexpr int kFrames = 25;
    for (int number = 0; number < kFrames; ++number) {
        const auto frame =
            readFrame(folder.path() / ("screen-" + std::to_string(number) + ".cells"));
        ASSERT_TRUE(frame.has_value()) << "frame " << number;
        const std::string cursor =
            std::to_string(frame->cursorColumn - 1) + "," + std::to_string(frame->cursorRow - 1);
        // The file is written right after the screen was sent; tmux may still be taking it in.
        std::string difference;
        for (int attempt = 0; attempt < 50; ++attempt) {
            difference = firstDifference(*frame, session.screen(true), look);
            if (difference.empty() && session.paneFormat("#{cursor_x},#{cursor_y}") == cursor)
                break;
            std::this_thread::sleep_for(milliseconds(20));
        }
        ASSERT_EQ(difference, "") << "frame " << number << "\n" << session.screen();
        ASSERT_EQ(session.paneFormat("#{cursor_x},#{cursor_y}"), cursor) << "frame " << number;
        session.text("x");
    }
    session.text("q");
    EXPECT_EQ(session.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Each, RandomScreens,
                         ::testing::Values(PaintCase{"xterm_256color", "xterm-256color", "C.UTF-8"},
                                           PaintCase{"tmux_256color", "tmux-256color", "C.UTF-8"},
                                           PaintCase{"screen", "screen", "C.UTF-8"},
                                           PaintCase{"xterm_16color", "xterm-16color", "C.UTF-8"},
                                           PaintCase{"xterm", "xterm", "C.UTF-8"},
                                           PaintCase{"linux", "linux", "C.UTF-8"},
                                           PaintCase{"xterm_256color_without_utf8",
                                                     "xterm-256color", "C"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// How many times the whole screen was painted in `output`: each starts by clearing it.
std::size_t wholePaints(const std::string& output) {
    const std::string clear = "\033[H\033[2J";
    std::size_t count = 0;
    for (std::size_t at = output.find(clear); at != std::string::npos;
         at = output.find(clear, at + 1))
        ++count;
    return count;
}

TEST(Painting, ASigwinchThatLeavesTheSizeAsItWasSendsNothing) {
    TestFolder folder;
    PtySession session(folder.path());
    ASSERT_TRUE(session.waitForOutput("MERLANTO  v1.0 -- TRUV  SOFTWARE"));
    session.readFor(milliseconds(300));
    const std::size_t before = session.output().size();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(kill(session.pid(), SIGWINCH), 0);
        session.readFor(milliseconds(10));
    }
    session.readFor(milliseconds(300));
    EXPECT_EQ(session.output().size(), before) << "bytes sent after the signals";
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
}

// A window dragged to a new size sends many signals; the screen is painted for the size it
// ends at, once, however many signals came while the program could not look.
TEST(Painting, ANewSizeIsPaintedOnceHoweverManySignalsAnnounceIt) {
    TestFolder folder;
    PtySession session(folder.path());
    ASSERT_TRUE(session.waitForOutput("MERLANTO  v1.0 -- TRUV  SOFTWARE"));
    session.readFor(milliseconds(300));
    ASSERT_EQ(wholePaints(session.output()), 1u);
    ASSERT_EQ(kill(session.pid(), SIGSTOP), 0);
    ASSERT_TRUE(waitUntilStopped(session.pid()));
    for (int i = 0; i < 50; ++i) {
        session.resize(81 + i % 7, 26 + i % 5);
        kill(session.pid(), SIGWINCH);
    }
    session.resize(100, 30);
    ASSERT_EQ(kill(session.pid(), SIGCONT), 0);
    session.readFor(milliseconds(500));
    EXPECT_EQ(wholePaints(session.output()), 2u);
    // The signals after it, at the size it has, change nothing.
    for (int i = 0; i < 20; ++i)
        kill(session.pid(), SIGWINCH);
    session.readFor(milliseconds(300));
    EXPECT_EQ(wholePaints(session.output()), 2u);
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
}

// A window dragged by its corner: a new size every 5 ms for half a second, each one looked at as
// it comes. The screen is painted for the size the window comes to rest at, not for each one on
// the way (a test process held up longer than the rest may see one paint more).
TEST(Painting, AWindowDraggedToANewSizeIsPaintedWhereItRests) {
    TestFolder folder;
    PtySession session(folder.path());
    ASSERT_TRUE(session.waitForOutput("MERLANTO  v1.0 -- TRUV  SOFTWARE"));
    ASSERT_TRUE(session.readUntilIdle());
    const std::size_t before = wholePaints(session.output());
    for (int i = 0; i < 100; ++i) {
        session.resize(i % 2 == 0 ? 100 : 81, i % 2 == 0 ? 30 : 26);
        session.readFor(milliseconds(5));
    }
    ASSERT_TRUE(session.readUntilIdle());
    const std::size_t paints = wholePaints(session.output()) - before;
    EXPECT_GE(paints, 1u);
    EXPECT_LE(paints, 3u) << "painted on the way";
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
