// The member card shared by the search and the listing.
#include "members/member_card.h"

#include "console/console.h"
#include "store/record_buffers.h"

namespace merlanto {

void writeMemberCard() {
    writeLabelledLine(" Nombre     : ", currentMember.name.view());
    writeLabelledLine(" Direccion  : ", currentMember.address.view());
    writeLabelledLine(" D.N.I.     : ", currentMember.dni);
    writeLabelledLine(" Telefono   : ", currentMember.phone);
    writeLabelledLine(" Codigo     : ", currentMember.code);
}

}  // namespace merlanto
