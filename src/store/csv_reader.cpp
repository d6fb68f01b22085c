#include "store/csv_reader.h"

#include <utility>

namespace merlanto {

namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

}  // namespace

CsvReader::CsvReader(Source source, std::size_t rowLimit)
    : source_(std::move(source)), rowLimit_(rowLimit), block_(blockSize) {}

int CsvReader::nextByte() {
    if (!pending_.empty()) {
        const auto byte = static_cast<unsigned char>(pending_.front());
        pending_.erase(0, 1);
        return byte;
    }
    if (blockPosition_ == blockLength_) {
        if (sourceDone_) return -1;
        blockLength_ = source_(block_.data(), block_.size());
        blockPosition_ = 0;
        if (blockLength_ == 0) {
            sourceDone_ = true;
            return -1;
        }
    }
    return static_cast<unsigned char>(block_[blockPosition_++]);
}

void CsvReader::keep(CsvRow& row, std::string& cell, char byte) {
    if (!row.problem.empty()) return;
    cell += byte;
}

std::optional<CsvRow> CsvReader::next() {
    if (!started_) {
        started_ = true;
        // The byte order mark only counts as one when all three of its bytes are there; a
        // part of one is text and goes back as it was.
        static constexpr int bom[] = {0xEF, 0xBB, 0xBF};
        std::string seen;
        for (const int expected : bom) {
            const int byte = nextByte();
            if (byte < 0) break;
            seen += static_cast<char>(byte);
            if (byte != expected) break;
        }
        if (seen.size() != 3 || static_cast<unsigned char>(seen[2]) != bom[2]) {
            pending_ = seen;
        }
    }

    enum class State { fieldStart, unquoted, quoted, quoteInQuoted };
    for (;;) {
        CsvRow row;
        row.line = line_;
        rowBytes_ = 0;
        std::string cell;
        State state = State::fieldStart;
        bool anyByte = false;
        for (;;) {
            const int value = nextByte();
            if (value < 0) {
                if (!anyByte) return std::nullopt;
                if (state == State::quoted && row.problem.empty()) {
                    row.problem = "a quoted field opened on this row is never closed";
                }
                row.cells.push_back(std::move(cell));
                if (!row.problem.empty()) row.cells.clear();
                return row;
            }
            const char byte = static_cast<char>(value);
            anyByte = true;
            if (++rowBytes_ > rowLimit_ && row.problem.empty()) {
                row.problem = "the row is longer than " + std::to_string(rowLimit_) + " bytes";
                cell.clear();
                row.cells.clear();
            }
            const bool lineEnd = byte == '\n' || byte == '\r';
            if (state == State::quoted) {
                if (byte == '"') {
                    state = State::quoteInQuoted;
                } else {
                    if (byte == '\n') ++line_;
                    keep(row, cell, byte);
                }
                continue;
            }
            if (state == State::quoteInQuoted && byte == '"') {
                keep(row, cell, '"');
                state = State::quoted;
                continue;
            }
            if (byte == ',' || lineEnd) {
                row.cells.push_back(std::move(cell));
                cell.clear();
                state = State::fieldStart;
                if (!lineEnd) continue;
                if (byte == '\r') {
                    const int following = nextByte();
                    if (following >= 0 && following != '\n')
                        pending_ += static_cast<char>(following);
                }
                ++line_;
                break;
            }
            if (state == State::quoteInQuoted) {
                if (row.problem.empty()) row.problem = "text after the closing quote of a field";
                continue;
            }
            if (byte == '"') {
                if (state == State::fieldStart) {
                    state = State::quoted;
                } else if (row.problem.empty()) {
                    row.problem = "a quote inside a field that does not start with one";
                }
                continue;
            }
            state = State::unquoted;
            keep(row, cell, byte);
        }
        if (!row.problem.empty()) {
            row.cells.clear();
            return row;
        }
        // An empty line is no row; a spreadsheet often ends its file with one.
        if (row.cells.size() == 1 && row.cells[0].empty() && rowBytes_ <= 2) continue;
        return row;
    }
}

}  // namespace merlanto
