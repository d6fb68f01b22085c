// The member commands of the "Socio" menu: a new member, the search by D.N.I., the listing of
// all members and the deletion of them all. Each works on "socios.mto" through currentMember.
#pragma once

namespace merlanto {

// " Nuevo socio": asks for the member's five data and appends the record.
void enterNewMember();
// " Buscar socio": shows the first member with the D.N.I. typed.
void findMemberByDni();
// " Listar socios": one member a page, Esc ends.
void listMembers();
// " Borrar todos socios": after a yes, leaves "socios.mto" empty.
void deleteAllMembers();

}  // namespace merlanto
