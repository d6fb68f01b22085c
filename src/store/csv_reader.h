// Rows of a CSV file as RFC 4180 writes them: fields separated by commas, rows ended by CRLF
// (or a plain LF), fields in double quotes where they hold separators, quotes or line breaks, a
// quote inside them doubled. A file whose header line is separated by semicolons, as spreadsheets
// of Spanish-speaking countries save it, is read with semicolons. Reads from any source a block at
// a time and keeps only the row it is on, so a file of any size is read in bounded memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merlanto {

struct CsvRow {
    std::int64_t line = 0;  // the file line the row starts on, from 1
    std::vector<std::string> cells;
    // Why the row is not well-formed CSV; its cells are then not to be used.
    std::string problem;
};

class CsvReader {
  public:
    // Fills the buffer with up to `capacity` bytes and returns how many; 0 at the end.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    // A row longer than rowLimit bytes is reported instead of being kept.
    explicit CsvReader(Source source, std::size_t rowLimit = std::size_t{64} * 1024);

    // The next row into `row` (its cells' storage is reused), or false at the end of the file.
    // Empty lines are skipped. A UTF-8 byte order mark at the very start, as spreadsheets write
    // it, is skipped too.
    bool next(CsvRow& row);
    // The same, a new row each time.
    std::optional<CsvRow> next();

    // ',' or ';': the first of the two on the file's first line, ',' when it has neither. Known
    // once the first row has been read.
    char separator() const { return separator_; }

  private:
    // Makes at least `count` bytes available from the position unless the source ends first;
    // false when fewer are there.
    bool ensure(std::size_t count);
    void start();
    void findSeparator();

    Source source_;
    std::size_t rowLimit_;
    std::vector<char> block_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool sourceDone_ = false;
    bool started_ = false;
    char separator_ = ',';
    // The bytes that end a run of plain text: the separator, the quote and the line ends.
    std::array<bool, 256> special_{};
    std::int64_t line_ = 1;
};

}  // namespace merlanto
