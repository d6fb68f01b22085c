// Rows for COPY ... FROM STDIN (FORMAT binary), built into a buffer that goes to the server a
// block at a time: a bulk load costs the memory of one block, however many rows it has. Binary
// COPY needs no escaping of any byte, and each value goes in the column's own form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace merlanto {

class Database;

class CopyRows {
  public:
    // Begins `copy` (a COPY ... FROM STDIN (FORMAT binary) statement) on the database.
    CopyRows(Database& database, std::string_view copy);
    // A copy not finished is abandoned: the statement fails, and its transaction with it.
    ~CopyRows();
    CopyRows(const CopyRows&) = delete;
    CopyRows& operator=(const CopyRows&) = delete;

    void beginRow(int columns);
    void int16(std::int16_t value);
    void int32(std::int32_t value);
    void int64(std::int64_t value);
    // A text column's UTF-8 bytes, or a bytea column's bytes.
    void text(std::string_view value);
    void bytes(std::span<const std::uint8_t> value);
    void null();

    // Sends the rest and ends the copy; a failure of any row is told here at the latest.
    void finish();
    std::int64_t rows() const { return rows_; }

  private:
    void putBigEndian(std::uint64_t value, int bytes);
    void sendIfFull();

    Database& database_;
    std::string buffer_;
    std::int64_t rows_ = 0;
    bool finished_ = false;
};

}  // namespace merlanto
