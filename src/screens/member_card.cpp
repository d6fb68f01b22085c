#include "screens/member_card.h"

#include "console/console.h"

namespace merlanto {

void writeMemberCard(const MemberRecord& member) {
    writeLabelledLine(" Nombre     : ", member.name.view());
    writeLabelledLine(" Direccion  : ", member.address.view());
    writeLabelledLine(" D.N.I.     : ", member.dni);
    writeLabelledLine(" Telefono   : ", member.phone);
    writeLabelledLine(" Codigo     : ", member.code);
}

}  // namespace merlanto
