#include "reading/shop_records.h"

#include "base/cp437.h"
#include "reading/utf8_writing.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

std::string printableText(std::string_view cp437) {
    // Each byte as the screen shows it: a control byte as its glyph, never as a control.
    std::string text;
    text.reserve(cp437.size());
    for (const char byte : cp437) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F) {
            text += byte;
        } else {
            appendUtf8(text, cp437Glyphs[value]);
        }
    }
    return text;
}

MemberDirectory readMemberDirectory() {
    MemberDirectory members;
    readShopRecords<MemberRecord>(MEMBERS_FILE, [&](const MemberRecord& member, std::int64_t) {
        members.try_emplace(member.code, MemberContact{shownText(member.name), member.phone});
    });
    return members;
}

}  // namespace merlanto
