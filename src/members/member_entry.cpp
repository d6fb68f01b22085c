// " Nuevo socio": the five questions of a new member, asked inside the work panel the main loop
// has drawn, and the member appended as the last record of "socios.mto".
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

void enterNewMember(CounterSession& counter) {
    Console& console = counter.console;
    MemberRecord& member = counter.currentMember;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    console.setWindow(2, 5, 50, 17);
    // The questions follow the order of the fields in the record.
    askText(console, " Escriba el nombre completo del nuevo socio", member.name);
    askNumber(console, " Escriba su D.N.I.", member.dni);
    askText(console, " Escriba su direccion ", member.address);
    askNumber(console, " Escriba su numero de telefono", member.phone);
    askNumber(console, " Escriba el codigo de socio ", member.code);
    appendRecord(MEMBERS_FILE, member, &counter.lockWaits);
}

}  // namespace merlanto
