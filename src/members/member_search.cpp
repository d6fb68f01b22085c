// " Buscar socio": asks for a D.N.I. in the small question panel, then shows the first member
// of "socios.mto" with it in the work panel, or says that there is none.
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/member_card.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

void findMemberByDni(CounterSession& counter) {
    Console& console = counter.console;
    MemberRecord& member = counter.currentMember;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    const std::int32_t dni = askInSmallPanel(console, "Introduzca el D.N.I. del socio a buscar ");
    openWorkPanel(console, 60, 17);

    // The first member in file order is the one shown; the scan leaves it in the buffer.
    bool found = false;
    scanRecords(MEMBERS_FILE, member, &counter.lockWaits, [&](MemberScan&) {
        found = member.dni == dni;
        return found ? ScanStep::stop : ScanStep::next;
    });
    if (found) {
        writeMemberCard(console, member);
        console.endLine();
        console.endLine();
        console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
    } else {
        console.clearWindow();
        console.writeText(" El Socio de DNI numero ");
        console.writeNumber(dni);
        console.writeText(" no se ha encontrado");
    }
    console.waitKey();
}

}  // namespace merlanto
