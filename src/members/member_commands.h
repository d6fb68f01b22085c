// The member commands of the "Socio" menu: a new member, the search by D.N.I., the listing of
// all members and the deletion of them all. Each works on "socios.mto" through the counter's
// member buffer.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// " Nuevo socio": asks for the member's five data and appends the record.
void enterNewMember(CounterSession& counter);
// " Buscar socio": shows the first member with the D.N.I. typed.
void findMemberByDni(CounterSession& counter);
// " Listar socios": one member a page, Esc ends.
void listMembers(CounterSession& counter);
// " Borrar todos socios": after a yes, leaves "socios.mto" empty.
void deleteAllMembers(CounterSession& counter);

}  // namespace merlanto
