/*
 * Brings the database's copy of the history up to what the file holds now, sending just the lines
 * past the point reached last time. publishedHistory reads the stored position. publishHistory
 * checks against it that the last published line and the tail are still in place, moves to a new
 * history number if not, then reads the file in blocks and cuts it at line feeds. LineSender turns
 * whole lines into COPY rows and remembers the last one's digest and start, which are stored in
 * the histories row with the unfinished tail. The COPY has to be finished before that row is
 * written on the same connection.
 */
#include "chain/history_publishing.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "chain/block_digests.h"
#include "chain/copy_rows.h"
#include "chain/database.h"
#include "store/cp437_text.h"
#include "store/history_blocks.h"

namespace merlanto {

namespace {

// The size of one read, not a limit on lines: a line that runs over a block's end is put together
// in `tail`.
constexpr std::size_t historyBlockSize = std::size_t{256} * 1024;

// LineSender::send writes its five fields in this column order. Binary COPY rows carry no column
// names, so the two must change together.
constexpr std::string_view historyLineCopy =
    "COPY merlanto.history_lines (shop_id, history, line, text, bytes) FROM STDIN "
    "(FORMAT binary)";

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `none` gives "first". An ongoing history gets that word on each publication too, but the upsert
// in publishHistory leaves `reason` out of its update, so the word stored at the insert stays.
std::string_view reasonWord(HistoryRestart restart) {
    switch (restart) {
        case HistoryRestart::cut:
            return "cut";
        case HistoryRestart::replaced:
            return "replaced";
        case HistoryRestart::gone:
            return "gone";
        case HistoryRestart::none:
            break;
    }
    return "first";
}

// The bytes of the history from `offset` on, `length` of them (fewer where it ends).
std::vector<std::uint8_t> bytesAt(const HistoryBlocks& blocks, std::int64_t offset,
                                  std::int64_t length) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t got = 0;
    // One read may give fewer bytes than asked, so reading goes on until the span is full or a
    // read gives 0.
    while (got < bytes.size()) {
        const std::size_t count =
            blocks.readAt(offset + static_cast<std::int64_t>(got), std::span(bytes).subspan(got));
        if (count == 0) break;
        got += count;
    }
    bytes.resize(got);
    return bytes;
}

// Whether the history still holds what was published of it where it was.
HistoryRestart restartNeeded(const HistoryBlocks& blocks, std::int64_t size,
                             const PublishedHistory& before) {
    // The size is compared first, so that a file now too short counts as cut and not as replaced.
    // The range read ends at endOffset and so takes in the line feed: a line "abc" starting at 10
    // has endOffset 14 and a digest over 4 bytes.
    if (before.lines > 0) {
        if (size < before.endOffset) return HistoryRestart::cut;
        const std::vector<std::uint8_t> line =
            bytesAt(blocks, before.lastLineStart, before.endOffset - before.lastLineStart);
        const Digest digest = digestOf(line);
        if (!std::ranges::equal(digest, before.lastLineDigest)) return HistoryRestart::replaced;
    }
    // Growth is no restart: the stored tail need only be the start of what now follows endOffset.
    // A tail "ab" that has become "abcd" and a line feed passes, and the line is then published
    // whole.
    if (!before.tail.empty()) {
        const auto tailEnd = before.endOffset + static_cast<std::int64_t>(before.tail.size());
        if (size < tailEnd) return HistoryRestart::cut;
        const std::vector<std::uint8_t> tail =
            bytesAt(blocks, before.endOffset, static_cast<std::int64_t>(before.tail.size()));
        if (tail != before.tail) return HistoryRestart::replaced;
    }
    return HistoryRestart::none;
}

// The lines of the history as they are read, each sent as a row once it is whole.
class LineSender {
  public:
    LineSender(Database& database, std::int64_t shopId, int history, std::int64_t linesBefore)
        : database_(database), shopId_(shopId), history_(history), lines_(linesBefore) {}

    void send(std::string_view line, std::int64_t start) {
        // The COPY begins with the first line, so a publication without new lines starts none.
        if (!rows_) rows_.emplace(database_, historyLineCopy);
        rows_->beginRow(5);
        rows_->int64(shopId_);
        rows_->int32(history_);
        // Numbers go on from those before: with 40 lines published the first row here is 41, after
        // a restart it is 1.
        rows_->int64(++lines_);
        // A line that is no UTF-8 text (or holds a NUL, which no text column takes) keeps its
        // bytes instead.
        if (isUtf8(line) && line.find('\0') == std::string_view::npos) {
            rows_->text(line);
            rows_->null();
        } else {
            rows_->null();
            rows_->bytes(asBytes(line));
        }
        // `line` comes without its line feed, which is added because restartNeeded digests the
        // file's bytes with it.
        Digester digester;
        digester.add(asBytes(line));
        digester.add(asBytes("\n"));
        lastDigest_ = digester.take();
        lastStart_ = start;
        ++sent_;
    }

    void finish() {
        if (rows_) rows_->finish();
    }

    std::int64_t lines() const { return lines_; }
    std::int64_t sent() const { return sent_; }
    // Describes a line only once sent() is above 0, as does lastDigest(); publishHistory checks
    // that first.
    std::int64_t lastStart() const { return lastStart_; }
    const Digest& lastDigest() const { return lastDigest_; }

  private:
    Database& database_;
    std::int64_t shopId_;
    int history_;
    std::int64_t lines_;
    std::int64_t sent_ = 0;
    std::int64_t lastStart_ = 0;
    Digest lastDigest_{};
    std::optional<CopyRows> rows_;
};

}  // namespace

// Without a row the defaults come back with `known` false: no lines, offset 0, a first publication
// to publishHistory. The digest and tail are copied out because the spans are valid only while
// `rows` lives.
PublishedHistory publishedHistory(Database& database, std::int64_t shopId, int history) {
    const SqlRows rows = database.run(
        "SELECT present, lines, end_offset, last_line_start, last_line_digest, tail "
        "FROM merlanto.histories WHERE shop_id = $1 AND history = $2",
        {shopId, history});
    PublishedHistory published;
    published.history = history;
    if (rows.size() == 0) return published;
    published.known = true;
    published.present = rows.truth(0, 0);
    published.lines = rows.integer(0, 1);
    published.endOffset = rows.integer(0, 2);
    published.lastLineStart = rows.integer(0, 3);
    const std::span<const std::uint8_t> digest = rows.bytes(0, 4);
    published.lastLineDigest.assign(digest.begin(), digest.end());
    const std::span<const std::uint8_t> tail = rows.bytes(0, 5);
    published.tail.assign(tail.begin(), tail.end());
    return published;
}

HistoryPublication publishHistory(Database& database, std::int64_t shopId,
                                  const PublishedHistory& before) {
    HistoryPublication outcome;
    outcome.history = before.history;
    const std::optional<HistoryBlocks> blocks = HistoryBlocks::openIfPresent();
    const bool hadLines = before.present && (before.lines > 0 || !before.tail.empty());

    if (blocks && before.known && before.present) {
        outcome.restart = restartNeeded(*blocks, blocks->size(), before);
    } else if (!blocks && hadLines) {
        outcome.restart = HistoryRestart::gone;
    }
    const bool restart = outcome.restart != HistoryRestart::none;
    if (restart) {
        outcome.history = before.history + 1;
        outcome.lastLineBefore = before.lines;
    }
    // Without a restart, reading resumes at endOffset, where the stored tail begins. The tail is
    // thus read again from the file, and `before.tail` must not be joined on.
    const std::int64_t linesBefore = restart ? 0 : before.lines;
    std::int64_t offset = restart ? 0 : before.endOffset;

    LineSender sender(database, shopId, outcome.history, linesBefore);
    std::string tail;
    std::int64_t tailStart = offset;
    if (blocks) {
        // The size is taken once: bytes appended while the loop runs are left for a later
        // publication.
        const std::int64_t size = blocks->size();
        std::vector<std::uint8_t> block(historyBlockSize);
        std::int64_t at = offset;
        while (at < size && !outcome.tooLongLine) {
            const auto wanted = static_cast<std::size_t>(
                std::min<std::int64_t>(size - at, static_cast<std::int64_t>(block.size())));
            const std::size_t count = blocks->readAt(at, std::span(block).first(wanted));
            if (count == 0) break;
            std::string_view rest(reinterpret_cast<const char*>(block.data()), count);
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                const std::string_view piece = rest.substr(0, end);
                // No line feed in the rest of the block: the piece waits in `tail` for a later
                // one. Checking before the append keeps `tail` within the limit. The `break`
                // leaves the inner loop only; the outer one stops on tooLongLine.
                if (end == std::string_view::npos) {
                    if (static_cast<std::int64_t>(tail.size() + piece.size()) >
                        longestPublishedLine) {
                        outcome.tooLongLine = sender.lines() + 1;
                        tail.clear();
                        break;
                    }
                    tail.append(piece);
                    break;
                }
                // The line feed is not counted, and a line of exactly 64 MiB still passes.
                // tailStart stays at the start of a longer one, so the next publication begins
                // there and meets it again.
                if (static_cast<std::int64_t>(tail.size() + piece.size()) > longestPublishedLine) {
                    outcome.tooLongLine = sender.lines() + 1;
                    tail.clear();
                    break;
                }
                // The whole line: what an earlier block held of it, and this piece.
                const auto length = static_cast<std::int64_t>(tail.size() + piece.size());
                if (tail.empty()) {
                    sender.send(piece, tailStart);
                } else {
                    tail.append(piece);
                    sender.send(tail, tailStart);
                    tail.clear();
                }
                // With "ab", a line feed and "cd" read from offset 0, "ab" is sent with start 0
                // and tailStart becomes 3; "cd" stays as the tail, and 3 is stored as end_offset.
                tailStart += length + 1;
                rest.remove_prefix(end + 1);
            }
            at += static_cast<std::int64_t>(count);
        }
    }
    sender.finish();
    outcome.lines = sender.sent();
    outcome.firstLine = linesBefore + 1;
    offset = tailStart;

    const bool present = blocks.has_value();
    const std::vector<std::uint8_t> tailBytes(tail.begin(), tail.end());
    // An unknown history counts as changed even when the file is empty or absent, so that its row
    // is made.
    outcome.otherChange = !before.known || present != before.present || tailBytes != before.tail;
    if (!outcome.changed()) return outcome;

    // When no line was sent, the last line is still the earlier one and its digest and start carry
    // over. After a restart they would describe the old history, so they are cleared.
    std::vector<std::uint8_t> lastDigest = before.lastLineDigest;
    std::int64_t lastStart = before.lastLineStart;
    if (restart) {
        lastDigest.clear();
        lastStart = 0;
    }
    if (sender.sent() > 0) {
        lastDigest.assign(sender.lastDigest().begin(), sender.lastDigest().end());
        lastStart = sender.lastStart();
    }
    database.run(
        "INSERT INTO merlanto.histories (shop_id, history, reason, present, lines, end_offset, "
        "last_line_start, last_line_digest, tail) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
        "ON CONFLICT (shop_id, history) DO UPDATE SET present = EXCLUDED.present, "
        "lines = EXCLUDED.lines, end_offset = EXCLUDED.end_offset, "
        "last_line_start = EXCLUDED.last_line_start, "
        "last_line_digest = EXCLUDED.last_line_digest, tail = EXCLUDED.tail",
        {shopId, outcome.history, reasonWord(outcome.restart), present, sender.lines(), offset,
         lastStart, SqlValue::bytes(lastDigest), SqlValue::bytes(tailBytes)});
    // The row for the new number is written first, then the shop is pointed at it.
    if (restart) {
        database.run("UPDATE merlanto.shops SET history = $2 WHERE id = $1",
                     {shopId, outcome.history});
    }
    return outcome;
}

}  // namespace merlanto
