// " Nuevo socio": the five questions of a new member, asked inside the work panel the main loop
// has drawn, and the member appended as the last record of "socios.mto".
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void enterNewMember() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    setWindow(2, 5, 50, 17);
    // The questions follow the order of the fields in the record.
    askText(" Escriba el nombre completo del nuevo socio", currentMember.name);
    askNumber(" Escriba su D.N.I.", currentMember.dni);
    askText(" Escriba su direccion ", currentMember.address);
    askNumber(" Escriba su numero de telefono", currentMember.phone);
    askNumber(" Escriba el codigo de socio ", currentMember.code);
    appendRecord(MEMBERS_FILE, currentMember);
}

}  // namespace merlanto
