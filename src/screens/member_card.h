// The card of a member as the member search, the member listing and the movie rental show it:
// five labelled lines, the address before the D.N.I.
#pragma once

#include "console/console.h"
#include "store/records.h"

namespace merlanto {

// Writes the card at the cursor, each line ended.
void writeMemberCard(Console& console, const MemberRecord& member);

}  // namespace merlanto
