/*
 * Turns rows into PostgreSQL's binary COPY format and streams them to the server through a
 * Database. The constructor starts the copy, beginRow and the value methods fill one buffer, and
 * finish sends the rest. Each beginRow must be followed by as many values as it announced, in the
 * statement's column order and types.
 */
#include "chain/copy_rows.h"

#include "chain/database.h"

namespace merlanto {

namespace {

constexpr std::size_t copyBlockSize = std::size_t{256} * 1024;

// The binary copy's signature, flags and header extension length.
constexpr std::string_view copyHeader{"PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19};

}  // namespace

CopyRows::CopyRows(Database& database, std::string_view copy) : database_(database) {
    database_.beginCopy(copy);
    buffer_.reserve(copyBlockSize + 1024);
    buffer_.append(copyHeader);
}

// Unfinished here means the load was cut short, by an exception for instance.
CopyRows::~CopyRows() {
    if (!finished_ && !database_.lost()) database_.abandonCopy();
}

void CopyRows::putBigEndian(std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        buffer_ += static_cast<char>((value >> shift) & 0xFF);
}

// Called only between rows, so the buffer can pass copyBlockSize by what the last row added.
void CopyRows::sendIfFull() {
    if (buffer_.size() < copyBlockSize) return;
    database_.sendCopy(buffer_);
    buffer_.clear();
}

void CopyRows::beginRow(int columns) {
    sendIfFull();
    putBigEndian(static_cast<std::uint16_t>(columns), 2);
    ++rows_;
}

// A value follows its length in bytes: 5 goes out as 00 00 00 02 00 05.
void CopyRows::int16(std::int16_t value) {
    putBigEndian(2, 4);
    putBigEndian(static_cast<std::uint16_t>(value), 2);
}

void CopyRows::int32(std::int32_t value) {
    putBigEndian(4, 4);
    putBigEndian(static_cast<std::uint32_t>(value), 4);
}

void CopyRows::int64(std::int64_t value) {
    putBigEndian(8, 4);
    putBigEndian(static_cast<std::uint64_t>(value), 8);
}

void CopyRows::text(std::string_view value) {
    putBigEndian(static_cast<std::uint32_t>(value.size()), 4);
    // A long value goes out in blocks of its own rather than through the buffer.
    if (value.size() > copyBlockSize) {
        // The buffer goes first, as it ends with this value's length.
        database_.sendCopy(buffer_);
        buffer_.clear();
        database_.sendCopy(value);
        return;
    }
    buffer_.append(value);
}

void CopyRows::bytes(std::span<const std::uint8_t> value) {
    text(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

// Length -1, with no bytes after it.
void CopyRows::null() {
    putBigEndian(0xFFFFFFFFu, 4);
}

void CopyRows::finish() {
    // The trailer: a row of -1 columns.
    putBigEndian(0xFFFF, 2);
    database_.sendCopy(buffer_);
    buffer_.clear();
    // Set before endCopy, which may throw: the copy is over by then and must not be abandoned as
    // well.
    finished_ = true;
    database_.endCopy();
}

}  // namespace merlanto
