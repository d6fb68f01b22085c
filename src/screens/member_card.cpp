/*
 * Writes a member's fields from the cursor down without changing the record; the labels are padded
 * to 14 characters so the values line up.
 */
#include "screens/member_card.h"

#include "console/console.h"

namespace merlanto {

void writeMemberCard(Console& console, const MemberRecord& member) {
    console.writeLabelledLine(" Nombre     : ", member.name.view());
    console.writeLabelledLine(" Direccion  : ", member.address.view());
    console.writeLabelledLine(" D.N.I.     : ", member.dni);
    console.writeLabelledLine(" Telefono   : ", member.phone);
    console.writeLabelledLine(" Codigo     : ", member.code);
}

}  // namespace merlanto
