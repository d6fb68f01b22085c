// The notice of a window too small for the screen: what is missing and the way out, fitted to
// the window it is shown in.
#include "console/small_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace merlanto {
namespace {

// Undoes the line breaking from line `from` on, putting one space at each break, so a test can
// compare the whole sentence wherever it was broken. Spaces inside the lines, such as a leading
// one, are kept.
std::string joined(const std::vector<std::string>& lines, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i)
        text += (text.empty() ? "" : " ") + lines[i];
    return text;
}

TEST(SmallWindow, TheNoticeSaysWhatIsMissingAndTheWayOut) {
    // WindowSize takes rows first, then columns: this is 20 rows of 60 columns.
    const auto lines = smallWindowNotice(WindowSize{20, 60});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "La ventana es demasiado");
    EXPECT_EQ(lines[1], "pequena: Merlanto necesita");
    EXPECT_EQ(lines[2], "80 columnas y 25 filas.");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], " Amplie la ventana o pulse Ctrl+C para salir");
}

TEST(SmallWindow, ANarrowWindowGetsTheWayOutBrokenBetweenWords) {
    const auto lines = smallWindowNotice(WindowSize{20, 16});
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 16u) << line;
    // The way out starts at index 4 here as well. Joining its lines must give the full sentence
    // back, so no word was dropped or split.
    EXPECT_EQ(joined(lines, 4), " Amplie la ventana o pulse Ctrl+C para salir");
    EXPECT_EQ(lines[4], " Amplie la");
}

TEST(SmallWindow, AShortWindowGetsAsManyLinesAsItHasRows) {
    EXPECT_EQ(smallWindowNotice(WindowSize{2, 60}).size(), 2u);
    // A window without columns gets no lines at all, even though it has rows.
    EXPECT_TRUE(smallWindowNotice(WindowSize{10, 0}).empty());
}

// Exactly 25 rows by 80 columns is enough, and being one short in either direction is too small.
TEST(SmallWindow, OnlyAWindowBelowEightyByTwentyFiveIsTooSmall) {
    EXPECT_FALSE(tooSmallForTheScreen(WindowSize{25, 80}));
    EXPECT_FALSE(tooSmallForTheScreen(WindowSize{40, 120}));
    EXPECT_TRUE(tooSmallForTheScreen(WindowSize{25, 79}));
    EXPECT_TRUE(tooSmallForTheScreen(WindowSize{24, 80}));
}

}  // namespace
}  // namespace merlanto
