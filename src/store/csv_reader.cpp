/*
 * Splits a stream of bytes into CSV rows with a small state machine over one block buffer. The
 * first call of next runs start, which passes over a byte order mark, settles the separator and
 * marks the bytes that end a plain run; the row loop relies on those marks. A refill moves the
 * unread bytes to the front of the block, so pointers into it do not outlive a call of ensure. A
 * row with a problem is still read to its end, so that the following call begins on a new row.
 */
#include "store/csv_reader.h"

#include "base/translation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace merlanto {

namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

}  // namespace

CsvReader::CsvReader(Source source, std::size_t rowLimit)
    : source_(std::move(source)), rowLimit_(rowLimit), block_(blockSize) {}

// The unread bytes are those from position_ up to length_. `count` must not exceed the block's
// size: a full block would ask the source for 0 bytes, and the 0 it returns would pass for the end
// of the file.
bool CsvReader::ensure(std::size_t count) {
    if (length_ - position_ >= count) return true;
    if (sourceDone_) return false;
    // What is left of the block moves to its start; no row keeps a pointer into it.
    std::memmove(block_.data(), block_.data() + position_, length_ - position_);
    length_ -= position_;
    position_ = 0;
    // A source may give fewer bytes than asked for; only 0 means the end.
    while (length_ < count && !sourceDone_) {
        const std::size_t read = source_(block_.data() + length_, block_.size() - length_);
        if (read == 0) {
            sourceDone_ = true;
        } else {
            length_ += read;
        }
    }
    return length_ >= count;
}

void CsvReader::start() {
    started_ = true;
    // The byte order mark only counts as one when all three of its bytes are there; a part of
    // one is text.
    if (ensure(3) && block_[0] == '\xEF' && block_[1] == '\xBB' && block_[2] == '\xBF') {
        position_ += 3;
    }
    findSeparator();
    // Has to follow findSeparator, or a file with semicolons would have the comma marked instead.
    for (const char c : {separator_, '"', '\r', '\n'})
        special_[static_cast<unsigned char>(c)] = true;
}

// Looks ahead without moving position_, so the same line is read again as the first row. The line
// `a,b;c` gives a comma; `"a,b";c` gives a semicolon, because the quoted comma is passed over.
void CsvReader::findSeparator() {
    // The separator is the first comma or semicolon of the first line outside quotes.
    const std::size_t longest = std::min(rowLimit_, block_.size());
    std::size_t looked = 0;
    bool quoted = false;
    for (;;) {
        while (looked < length_ - position_) {
            const char c = block_[position_ + looked];
            // A doubled quote flips this twice and so changes nothing.
            if (c == '"') quoted = !quoted;
            if (!quoted && (c == ',' || c == ';')) {
                separator_ = c;
                return;
            }
            if (!quoted && (c == '\n' || c == '\r')) return;
            ++looked;
        }
        // The limit keeps the request to ensure within the block; on giving up, the comma stays.
        if (looked >= longest || !ensure(looked + 1)) return;
    }
}

std::optional<CsvRow> CsvReader::next() {
    CsvRow row;
    if (!next(row)) return std::nullopt;
    return row;
}

bool CsvReader::next(CsvRow& row) {
    if (!started_) start();

    enum class State { fieldStart, unquoted, quoted, quoteInQuoted };
    // Goes round again only after an empty line.
    for (;;) {
        row.line = line_;
        row.problem.clear();
        // Cells in use; row.cells may hold more from an earlier row, kept for their storage.
        std::size_t cells = 0;
        auto openCell = [&]() -> std::string& {
            if (cells == row.cells.size()) row.cells.emplace_back();
            std::string& cell = row.cells[cells++];
            cell.clear();
            return cell;
        };
        std::string* cell = &openCell();
        std::size_t rowBytes = 0;
        auto count = [&](std::size_t bytes) {
            rowBytes += bytes;
            // The first problem found is the one reported.
            if (rowBytes > rowLimit_ && row.problem.empty()) {
                row.problem =
                    filled(tr("the row is longer than {1} bytes"), {std::to_string(rowLimit_)});
            }
        };
        // Bytes of the row go into its cells only while it has no problem.
        auto keep = [&](const char* from, const char* to) {
            // By length: GCC 12 at -O3 takes the iterator form for an overlapping copy.
            if (row.problem.empty()) cell->append(from, static_cast<std::size_t>(to - from));
        };
        State state = State::fieldStart;
        bool anyByte = false;
        bool atEnd = false;
        for (;;) {
            if (position_ == length_ && !ensure(1)) {
                atEnd = true;
                break;
            }
            anyByte = true;
            const char* from = block_.data() + position_;
            const char* end = block_.data() + length_;
            if (state == State::quoted) {
                // Up to the next quote, counting the line breaks on the way.
                const auto* quote = static_cast<const char*>(
                    std::memchr(from, '"', static_cast<std::size_t>(end - from)));
                const char* to = quote != nullptr ? quote : end;
                line_ += std::count(from, to, '\n');
                count(static_cast<std::size_t>(to - from));
                keep(from, to);
                position_ += static_cast<std::size_t>(to - from);
                if (quote != nullptr) {
                    ++position_;
                    count(1);
                    // The next byte tells whether this quote closed the field or began a doubled
                    // one: `"a""b"` gives the cell a"b.
                    state = State::quoteInQuoted;
                }
                continue;
            }
            const char* to = from;
            while (to < end && !special_[static_cast<unsigned char>(*to)])
                ++to;
            if (to > from) {
                count(static_cast<std::size_t>(to - from));
                if (state == State::quoteInQuoted) {
                    if (row.problem.empty())
                        row.problem = tr("text after the closing quote of a field");
                } else {
                    state = State::unquoted;
                    keep(from, to);
                }
                position_ += static_cast<std::size_t>(to - from);
                continue;
            }
            const char byte = *from;
            // The byte is taken before the line-end check below, whose ensure may move the block.
            ++position_;
            count(1);
            if (byte == '"') {
                if (state == State::quoteInQuoted) {
                    keep(from, from + 1);
                    state = State::quoted;
                } else if (state == State::fieldStart) {
                    state = State::quoted;
                } else if (row.problem.empty()) {
                    row.problem = tr("a quote inside a field that does not start with one");
                }
                continue;
            }
            if (byte == separator_) {
                // Adding a cell can move the strings, so the pointer is taken anew; `keep` sees
                // the change through its reference.
                cell = &openCell();
                state = State::fieldStart;
                continue;
            }
            // A line end: CR, LF or CRLF.
            if (byte == '\r' && ensure(1) && block_[position_] == '\n') ++position_;
            ++line_;
            break;
        }
        if (atEnd) {
            // No byte at all means the file is over; a last row without a line end still counts as
            // a row.
            if (!anyByte) {
                row.cells.clear();
                return false;
            }
            if (state == State::quoted && row.problem.empty()) {
                row.problem = tr("a quoted field opened on this row is never closed");
            }
        }
        // Drops the cells left over from a longer earlier row.
        row.cells.resize(cells);
        if (!row.problem.empty()) {
            row.cells.clear();
            // True even for a bad row: callers must look at `problem` before the cells.
            return true;
        }
        // An empty line is no row; a spreadsheet often ends its file with one.
        if (!atEnd && cells == 1 && row.cells[0].empty() && rowBytes <= 2) continue;
        // A line holding only `""` gets here: two quotes and the line end count 3 bytes, so it is
        // a row with one empty cell.
        return true;
    }
}

}  // namespace merlanto
