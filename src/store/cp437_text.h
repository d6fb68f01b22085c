// The record files' texts outside the screen: code page 437 bytes to UTF-8 for files a
// spreadsheet or another program reads, and UTF-8 back to code page 437 for texts brought in.
// Bytes below 0x80 stand for themselves both ways, so every stored byte comes back as it was.
#pragma once

#include <string>
#include <string_view>

namespace merlanto {

std::string utf8FromCp437(std::string_view cp437);
// The same, appended to `out`.
void appendUtf8FromCp437(std::string& out, std::string_view cp437);

// A UTF-8 text in code page 437 bytes, or why it has none.
struct Cp437Conversion {
    std::string bytes;
    std::string problem;  // empty when the whole text converted
};

// Broken UTF-8 and characters without a code page 437 byte are problems; the shown glyph of
// byte 0x7F (⌂) is taken for that byte.
Cp437Conversion cp437FromUtf8(std::string_view utf8);
// The same into `bytes`, whose storage is reused: the problem, or empty when all converted.
std::string convertToCp437(std::string_view utf8, std::string& bytes);

// Whether the text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// Characters that show nothing or turn the direction of the text that follows: the byte order
// mark, the zero-width ones, and the direction marks, embeddings, overrides and isolates.
bool isInvisibleOrDirection(char32_t c);

// A UTF-8 text as it may be printed on a terminal: each control character (below 0x20, and
// 0x7F) shows as its code page 437 glyph, as on the screen, and C1 controls and broken bytes as
// U+FFFD, so a stored text can never send the terminal a command. In a message, a character that
// shows nothing or turns the line's direction is named instead ("<U+FEFF>"), so what the message
// is about can be seen; a field of a file for other programs keeps it.
enum class FormatCharacters { named, kept };
std::string printableUtf8(std::string_view utf8, FormatCharacters format = FormatCharacters::named);

}  // namespace merlanto
