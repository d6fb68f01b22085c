// Fuzz target: the CSV reader on any bytes. The first byte sets how many bytes each read gives,
// the rest is the file. The rows must not depend on how the bytes arrive, and a well-formed row
// written back by the CSV writer in either form must read back as the same cells (in the
// spreadsheet form, once the import has taken its guard marks away).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "store/cp437_text.h"
#include "store/csv_reader.h"
#include "store/csv_writer.h"

namespace {

using merlanto::CsvReader;
using merlanto::CsvRow;

std::vector<CsvRow> rowsOf(const std::string& text, std::size_t piece) {
    std::size_t at = 0;
    CsvReader reader(
        [&](char* buffer, std::size_t capacity) {
            const std::size_t count = std::min({piece, capacity, text.size() - at});
            std::memcpy(buffer, text.data() + at, count);
            at += count;
            return count;
        },
        4096);
    std::vector<CsvRow> rows;
    while (auto row = reader.next())
        rows.push_back(std::move(*row));
    return rows;
}

bool same(const std::vector<CsvRow>& a, const std::vector<CsvRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].line != b[i].line || a[i].cells != b[i].cells || a[i].problem != b[i].problem) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<CsvRow> whole = rowsOf(text, 1 << 20);
    if (!same(whole, rowsOf(text, piece))) std::abort();

    for (const CsvRow& row : whole) {
        if (!row.problem.empty() || row.cells.empty()) continue;
        // A row of one empty cell is an empty line, which the reader skips.
        if (row.cells.size() == 1 && row.cells[0].empty()) continue;
        // After a header line of the plain form, as the export writes it, which fixes the
        // separator as the comma.
        const std::vector<CsvRow> back = rowsOf("h,h\r\n" + merlanto::csvRow(row.cells), piece);
        if (back.size() != 2 || back[1].cells != row.cells) std::abort();
        std::vector<CsvRow> guarded =
            rowsOf("h;h\r\n" + merlanto::csvRow(row.cells, merlanto::spreadsheetCsv), piece);
        if (guarded.size() != 2) std::abort();
        for (std::string& cell : guarded[1].cells)
            merlanto::removeFormulaGuard(cell);
        if (guarded[1].cells != row.cells) std::abort();
    }

    // Whatever the text, its UTF-8 for code page 437 bytes comes back as the same bytes.
    if (merlanto::cp437FromUtf8(merlanto::utf8FromCp437(text)).bytes != text) std::abort();
    return 0;
}
