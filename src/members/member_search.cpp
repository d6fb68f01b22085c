// " Buscar socio": asks for a D.N.I. in the small question panel, then shows the first member
// of "socios.mto" with it in the work panel, or says that there is none.
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/member_card.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void findMemberByDni() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t dni = askInSmallPanel("Introduzca el D.N.I. del socio a buscar ");
    openWorkPanel(60, 17);

    // The first member in file order is the one shown; the scan leaves it in currentMember.
    bool found = false;
    scanRecords(MEMBERS_FILE, currentMember, [&](MemberScan&) {
        found = currentMember.dni == dni;
        return found ? ScanStep::stop : ScanStep::next;
    });
    if (found) {
        writeMemberCard(currentMember);
        endLine();
        endLine();
        writeText(" PULSE UNA TECLA PARA CONTINUAR");
    } else {
        clearWindow();
        writeText(" El Socio de DNI numero ");
        writeNumber(dni);
        writeText(" no se ha encontrado");
    }
    waitKey();
}

}  // namespace merlanto
