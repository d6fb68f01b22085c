#include "reading/history_line_scan.h"

#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reading/utf8_writing.h"

namespace merlanto {

namespace {

// Deeper than any entry the program writes (an import's codes are two levels down), and a bound
// for a line built to go deep.
constexpr int deepest = 16;

// The first byte from `at` on that ends a string's plain run (a quote, a backslash or a control
// character), or `end`: sixteen or eight bytes at a time, since the texts are most of a line.
const char* plainRunEnd(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1f);
    while (end - at >= 16) {
        __m128i bytes{};
        std::memcpy(&bytes, at, sizeof bytes);
        // A byte is a control character when the unsigned minimum with 0x1f leaves it as it is.
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        const auto flags = static_cast<unsigned>(_mm_movemask_epi8(ends));
        if (flags != 0) return at + std::countr_zero(flags);
        at += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        // A flag in the high bit of the lowest byte that is zero, or below 0x20; bytes above
        // the first flagged one may be flagged wrongly, and are never looked at.
        const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        while (end - at >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            const std::uint64_t flags = zeroByte(word ^ (ones * '"')) |
                                        zeroByte(word ^ (ones * '\\')) |
                                        ((word - ones * 0x20) & ~word & highs);
            if (flags != 0) return at + std::countr_zero(flags) / 8;
            at += 8;
        }
    }
    while (at != end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
        ++at;
    return at;
}

// Where a value read goes: nowhere (passed over), a text, or a whole number.
struct Sink {
    std::string* text = nullptr;
    std::optional<std::int64_t>* number = nullptr;
};

class LineScanner {
  public:
    LineScanner(std::string_view line, ScannedEntry& entry)
        : at_(line.data()), end_(line.data() + line.size()), entry_(entry) {}

    bool entry() {
        blanks();
        if (!object(0, Level::top)) return false;
        blanks();
        return at_ == end_;
    }

  private:
    enum class Level { top, after, other };

    void blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n'))
            ++at_;
    }

    bool take(char c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // Where a member of an object at this level goes.
    Sink sinkFor(Level level, std::string_view key) const {
        if (level == Level::top) {
            if (key == "time") return {&entry_.time, nullptr};
            if (key == "action") return {&entry_.action, nullptr};
            if (key == "file") return {&entry_.file, nullptr};
            if (key == "record") return {nullptr, &entry_.record};
            if (key == "records") return {nullptr, &entry_.records};
        } else if (level == Level::after) {
            if (key == "title" || key == "name") return {&entry_.title, nullptr};
            if (key == "code") return {nullptr, &entry_.code};
            if (key == "price") return {nullptr, &entry_.price};
            if (key == "renterCode") return {nullptr, &entry_.renterCode};
        }
        return {};
    }

    bool object(int depth, Level level) {
        if (!take('{') || depth > deepest) return false;
        blanks();
        if (take('}')) return true;
        for (;;) {
            blanks();
            // Keys are short words of the program's own, seen in place; one with an escape is
            // read out.
            const char* keyStart = at_;
            std::string_view key;
            if (!string(nullptr, &key)) return false;
            if (key.data() == nullptr) {
                at_ = keyStart;
                key_.clear();
                if (!string(&key_)) return false;
                key = key_;
            }
            blanks();
            if (!take(':')) return false;
            blanks();
            const Level inner = level == Level::top && key == "after" ? Level::after : Level::other;
            const Sink sink = sinkFor(level, key);
            if (level == Level::top && key == "before" && skipBefore()) continue;
            if (!value(depth + 1, inner, sink)) return false;
            blanks();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    // The record as it was before the change is none of the fields kept: where the line is
    // written as the program writes it, the record after the change follows it at once, and the
    // reading goes on there without looking at what is between. True when it did so (at the
    // comma before "after").
    bool skipBefore() {
        constexpr std::string_view next = "},\"after\":{";
        if (at_ == end_ || *at_ != '{') return false;
        // The record's texts seldom hold a '}', so each one memchr finds is looked at.
        for (const char* brace = at_;;) {
            brace = static_cast<const char*>(
                std::memchr(brace, '}', static_cast<std::size_t>(end_ - brace)));
            if (brace == nullptr) return false;
            if (std::string_view(brace, static_cast<std::size_t>(end_ - brace)).starts_with(next)) {
                at_ = brace + 1;
                return take(',');
            }
            ++brace;
        }
    }

    bool array(int depth) {
        if (!take('[') || depth > deepest) return false;
        blanks();
        if (take(']')) return true;
        for (;;) {
            blanks();
            if (!value(depth + 1, Level::other, {})) return false;
            blanks();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    bool value(int depth, Level inner, Sink sink) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(depth, inner);
            case '[':
                return array(depth);
            case '"':
                if (sink.text != nullptr) sink.text->clear();
                return string(sink.text);
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number(sink.number);
        }
    }

    bool word(std::string_view literal) {
        if (static_cast<std::size_t>(end_ - at_) < literal.size() ||
            std::memcmp(at_, literal.data(), literal.size()) != 0) {
            return false;
        }
        at_ += literal.size();
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? ; only a whole number is kept.
    bool number(std::optional<std::int64_t>* into) {
        const bool negative = take('-');
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
                const auto digit = static_cast<std::uint64_t>(*at_ - '0');
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    overflow = true;
                } else {
                    magnitude = magnitude * 10 + digit;
                }
                ++at_;
            }
        }
        bool whole = true;
        if (take('.')) {
            whole = false;
            if (!digits()) return false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            whole = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return false;
        }
        if (into == nullptr || !whole) return true;
        const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (overflow || magnitude > largest + (negative ? 1 : 0)) {
            entry_.numberOutOfRange = true;
            return true;
        }
        if (negative) {
            *into = magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
        } else {
            *into = static_cast<std::int64_t>(magnitude);
        }
        return true;
    }

    bool digits() {
        const char* start = at_;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
            ++at_;
        return at_ != start;
    }

    // A string, its text appended to `into` when wanted; `plain` is set to the text itself when it
    // holds no escape (it then points into the line), and left empty otherwise.
    bool string(std::string* into, std::string_view* plain = nullptr) {
        if (!take('"')) return false;
        // A text nobody keeps needs only its end: the first quote no backslash escapes.
        if (into == nullptr && plain == nullptr) return skipString();
        const char* start = at_;
        bool escapes = false;
        for (;;) {
            const char* runEnd = plainRunEnd(at_, end_);
            if (into != nullptr) into->append(at_, static_cast<std::size_t>(runEnd - at_));
            at_ = runEnd;
            if (at_ == end_) return false;
            if (*at_ == '"') {
                if (plain != nullptr && !escapes) {
                    *plain = std::string_view(start, static_cast<std::size_t>(at_ - start));
                }
                ++at_;
                return true;
            }
            if (*at_ != '\\') return false;  // a control character
            escapes = true;
            ++at_;
            if (!escaped(into)) return false;
        }
    }

    bool skipString() {
        for (;;) {
            const auto* quote = static_cast<const char*>(
                std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_)));
            if (quote == nullptr) return false;
            // An even run of backslashes before it escapes itself, not the quote.
            std::size_t backslashes = 0;
            for (const char* c = quote; c != at_ && c[-1] == '\\'; --c)
                ++backslashes;
            at_ = quote + 1;
            if (backslashes % 2 == 0) return true;
        }
    }

    bool escaped(std::string* into) {
        if (at_ == end_) return false;
        const char c = *at_++;
        char plain = 0;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                plain = c;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u':
                return unicodeEscape(into);
            default:
                return false;
        }
        if (into != nullptr) *into += plain;
        return true;
    }

    bool hexQuad(char32_t& value) {
        if (end_ - at_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *at_++;
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // \uXXXX, a surrogate pair as one character; a lone surrogate is no character.
    bool unicodeEscape(std::string* into) {
        char32_t first = 0;
        if (!hexQuad(first)) return false;
        char32_t character = first;
        if (first >= 0xD800 && first <= 0xDBFF) {
            char32_t second = 0;
            if (!take('\\') || !take('u') || !hexQuad(second) || second < 0xDC00 ||
                second > 0xDFFF) {
                return false;
            }
            character = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        } else if (first >= 0xDC00 && first <= 0xDFFF) {
            return false;
        }
        if (into != nullptr) appendUtf8(*into, character);
        return true;
    }

    const char* at_;
    const char* end_;
    ScannedEntry& entry_;
    std::string key_;
};

}  // namespace

bool scanHistoryLine(std::string_view line, ScannedEntry& entry) {
    entry.time.clear();
    entry.action.clear();
    entry.file.clear();
    entry.record.reset();
    entry.records.reset();
    entry.code.reset();
    entry.price.reset();
    entry.renterCode.reset();
    entry.title.clear();
    entry.numberOutOfRange = false;
    LineScanner scanner(line, entry);
    return scanner.entry();
}

}  // namespace merlanto
