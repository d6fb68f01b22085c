/*
 * Feeds CSV text to the reader in pieces of chosen size and compares the rows that come out,
 * written as short strings with each cell in brackets. The source callback copies out the next
 * bytes and returns their count, with 0 for the end. The same table case runs with several piece
 * sizes, so a result that depends on where a read happens to end shows up. Further tests cover the
 * choice of separator and rows beyond the size limit.
 */
#include "store/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace merlanto {
namespace {

// The rows of a text handed to the reader `piece` bytes at a time, as a pipe or a slow disk
// may give them; each row as its line, then its cells or its problem.
std::vector<std::string> rowsOf(const std::string& text, std::size_t piece,
                                std::size_t rowLimit = std::size_t{64} * 1024) {
    // Captured by reference in the callback below, this position has to outlive the reader's last
    // call.
    std::size_t at = 0;
    CsvReader reader(
        [&](char* buffer, std::size_t capacity) {
            // The smallest of the three keeps the copy within the reader's buffer and the text.
            // Once the text is used up it is 0, which ends the input.
            const std::size_t count = std::min({piece, capacity, text.size() - at});
            std::copy_n(text.data() + at, count, buffer);
            at += count;
            return count;
        },
        rowLimit);
    std::vector<std::string> rows;
    while (const std::optional<CsvRow> row = reader.next()) {
        std::string shown = std::to_string(row->line) + ":";
        // A row with a problem is shown without cells, and the loop goes on, because the reader
        // can still give the rows after it.
        if (!row->problem.empty()) {
            shown += " problem: " + row->problem;
        } else {
            for (const std::string& cell : row->cells)
                shown += "[" + cell + "]";
        }
        rows.push_back(shown);
    }
    return rows;
}

struct CsvCase {
    const char* name;
    // A std::string, since one case holds a zero byte that would end a C string. Its lengths are
    // given by hand: 5 for the text, 7 for the expected row.
    std::string text;
    std::vector<std::string> rows;
};

void PrintTo(const CsvCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvReading : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, GivesTheSameRowsHoweverTheBytesArrive) {
    // Pieces of one byte split each CRLF, doubled quote and byte order mark; the largest hands
    // over the whole text at once.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1 << 20}}) {
        EXPECT_EQ(rowsOf(GetParam().text, piece), GetParam().rows) << "pieces of " << piece;
    }
}

// Skipped empty lines still count, so "b" after two of them is row 4. A quote never closed takes
// the rest of the text with it and is reported on the line where it opened, while the other two
// quote errors cost only their own row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReading,
    testing::Values(
        CsvCase{"crlf", "code,title\r\n7,Titanic\r\n", {"1:[code][title]", "2:[7][Titanic]"}},
        CsvCase{"lf_and_no_final_line_end", "a,b\n1,2", {"1:[a][b]", "2:[1][2]"}},
        CsvCase{"quoted_comma_quote_and_line_break",
                "a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",z\r\n3,4\r\n",
                {"1:[a][b]", "2:[x, y][say \"hi\"]", "3:[two\r\nlines][z]", "5:[3][4]"}},
        CsvCase{"empty_cells", ",,\r\n\"\",x,\r\n", {"1:[][][]", "2:[][x][]"}},
        CsvCase{"empty_lines_skipped", "a\r\n\r\n\nb\r\n\r\n", {"1:[a]", "4:[b]"}},
        CsvCase{"bom_skipped",
                "\xEF\xBB\xBF"
                "code\r\n1\r\n",
                {"1:[code]", "2:[1]"}},
        CsvCase{"part_of_a_bom_is_text", "\xEF\xBBx\r\n", {"1:[\xEF\xBBx]"}},
        CsvCase{"bom_later_is_text", "a\r\n\xEF\xBB\xBF\r\n", {"1:[a]", "2:[\xEF\xBB\xBF]"}},
        CsvCase{"lone_cr_ends_a_row", "a\rb\r", {"1:[a]", "2:[b]"}},
        CsvCase{"unbalanced_quote",
                "a\r\n\"never closed,\r\nx\r\n",
                {"1:[a]", "2: problem: a quoted field opened on this row is never closed"}},
        CsvCase{"quote_inside_a_field",
                "ab\"c\"\r\nok\r\n",
                {"1: problem: a quote inside a field that does not start with one", "2:[ok]"}},
        CsvCase{"text_after_closing_quote",
                "\"ab\"c,d\r\nok\r\n",
                {"1: problem: text after the closing quote of a field", "2:[ok]"}},
        CsvCase{"nul_byte_kept", std::string("a\0b\r\n", 5), {std::string("1:[a\0b]", 7)}}),
    [](const testing::TestParamInfo<CsvCase>& testCase) {
        return std::string(testCase.param.name);
    });

struct SeparatorCase {
    const char* name;
    std::string text;
    char separator;
    std::vector<std::string> rows;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvSeparator : public testing::TestWithParam<SeparatorCase> {};

// A spreadsheet set up for Spanish saves its CSV with semicolons; the first line tells which.
TEST_P(CsvSeparator, IsTheFirstCommaOrSemicolonOfTheFirstLine) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{1 << 20}}) {
        std::size_t at = 0;
        const std::string& text = GetParam().text;
        CsvReader reader([&](char* buffer, std::size_t capacity) {
            const std::size_t count = std::min({piece, capacity, text.size() - at});
            std::copy_n(text.data() + at, count, buffer);
            at += count;
            return count;
        });
        std::vector<std::string> rows;
        CsvRow row;
        // This overload fills the same row again on each call, so cells left from the row before
        // would show up in the comparison.
        while (reader.next(row)) {
            std::string shown;
            for (const std::string& cell : row.cells)
                shown += "[" + cell + "]";
            rows.push_back(shown);
        }
        // Asked after the rows are read, because the first line decides it. With no input the
        // answer is a comma.
        EXPECT_EQ(reader.separator(), GetParam().separator) << "pieces of " << piece;
        EXPECT_EQ(rows, GetParam().rows) << "pieces of " << piece;
    }
}

// Once one sign is chosen the other is plain text: after "a;b", the cell "1,5" stays whole. Signs
// inside quotes don't count, and a first line with neither gives a comma, so a later "7;8" is a
// single cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvSeparator,
    testing::Values(
        SeparatorCase{
            "semicolons", "code;title\r\n7;\"A; B\"\r\n", ';', {"[code][title]", "[7][A; B]"}},
        SeparatorCase{"commas_are_text_then", "a;b\r\n1,5;x\r\n", ';', {"[a][b]", "[1,5][x]"}},
        SeparatorCase{"after_a_byte_order_mark",
                      "\xEF\xBB\xBF"
                      "code;name\r\n1;Eva\r\n",
                      ';',
                      {"[code][name]", "[1][Eva]"}},
        SeparatorCase{"commas", "code,title\r\n7,A;B\r\n", ',', {"[code][title]", "[7][A;B]"}},
        SeparatorCase{"the_first_of_the_two", "a,b;c\r\n", ',', {"[a][b;c]"}},
        SeparatorCase{"not_inside_quotes", "\"a;b\",c\r\n", ',', {"[a;b][c]"}},
        SeparatorCase{"one_column", "code\r\n7;8\r\n", ',', {"[code]", "[7;8]"}},
        SeparatorCase{"empty", "", ',', {}}),
    [](const testing::TestParamInfo<SeparatorCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(CsvReader, AnEmptySourceHasNoRows) {
    EXPECT_EQ(rowsOf("", 1), std::vector<std::string>{});
}

TEST(CsvReader, ALineOfAMegabyteIsReportedAndTheNextRowStillRead) {
    const std::string huge(std::size_t{1024} * 1024, 'x');
    // The default limit of 65536 bytes applies here. The long line arrives over many reads of 4096
    // bytes, and the row after it keeps its right number, 3.
    EXPECT_EQ(rowsOf("a\r\n" + huge + "\r\nb\r\n", 4096),
              (std::vector<std::string>{"1:[a]", "2: problem: the row is longer than 65536 bytes",
                                        "3:[b]"}));
}

TEST(CsvReader, ALongQuotedFieldCountsItsLinesWhileItIsSkipped) {
    std::string text = "\"";
    for (int i = 0; i < 20; ++i)
        text += std::string(100, 'y') + "\n";
    text += "\"\r\nlast\r\n";
    EXPECT_EQ(
        rowsOf(text, 5, 1000),
        (std::vector<std::string>{"1: problem: the row is longer than 1000 bytes", "22:[last]"}));
}

}  // namespace
}  // namespace merlanto
