/*
 * Gathers pasted bytes while watching for the end marker, then converts them to code page 437.
 * Bytes that match the marker are held back as a count, endMatched_, and join kept_ only when the
 * match breaks.
 */
#include "console/paste_collector.h"

#include "base/cp437.h"

namespace merlanto {

namespace {

constexpr char32_t kDeleteCode = 0x7F;

}  // namespace

bool PasteCollector::take(std::uint8_t byte) {
    const auto c = static_cast<char>(byte);
    if (c == kPasteEnd[endMatched_]) {
        if (++endMatched_ < kPasteEnd.size()) return false;
        endMatched_ = 0;
        return true;
    }
    // Only the marker's first byte is an Esc, so a broken match starts over at this byte.
    keep(kPasteEnd.substr(0, endMatched_));
    // Reset before this byte is looked at again, since it may be the Esc of the real marker.
    endMatched_ = 0;
    if (c == kPasteEnd[0]) {
        endMatched_ = 1;
        return false;
    }
    keep(std::string_view(&c, 1));
    return false;
}

std::string PasteCollector::finish() {
    std::string text = pastedText(kept_);
    kept_.clear();
    endMatched_ = 0;
    return text;
}

void PasteCollector::keep(std::string_view bytes) {
    // Cannot wrap below zero, as kept_ never grows past kLongestPaste; with no room left, nothing
    // is appended.
    const std::size_t room = kLongestPaste - kept_.size();
    kept_.append(bytes.substr(0, room));
}

std::string pastedText(std::string_view bytes) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char decoded = decodeUtf8At(bytes, at);
        const char32_t codePoint =
            decoded.used > 0 ? decoded.codePoint : static_cast<std::uint8_t>(bytes[at]);
        // A byte that does not decode still moves on by one, so the loop ends.
        at += decoded.used > 0 ? decoded.used : 1;
        if (codePoint == 0 || codePoint == kDeleteCode) continue;
        const int byte = cp437FromUnicode(codePoint);
        if (byte > 0) text.push_back(static_cast<char>(byte));
    }
    return text;
}

}  // namespace merlanto
