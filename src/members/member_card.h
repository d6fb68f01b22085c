// The card of a member as the search and the listing show it: five labelled lines, the address
// before the D.N.I.
#pragma once

namespace merlanto {

// Writes the card of currentMember at the cursor, each line ended.
void writeMemberCard();

}  // namespace merlanto
