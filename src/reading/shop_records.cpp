#include "reading/shop_records.h"

#include "store/cp437_text.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

std::string printableText(std::string_view cp437) {
    return printableUtf8(utf8FromCp437(cp437));
}

MemberDirectory readMemberDirectory() {
    MemberDirectory members;
    readShopRecords<MemberRecord>(MEMBERS_FILE, [&](const MemberRecord& member, std::int64_t) {
        members.try_emplace(member.code, MemberContact{shownText(member.name), member.phone});
    });
    return members;
}

}  // namespace merlanto
