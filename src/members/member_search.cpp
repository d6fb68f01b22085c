// " Buscar socio": asks for a D.N.I. in the small question panel, then shows the first member
// of "socios.mto" with it in the work panel, or says that there is none.
#include "console/console.h"
#include "members/member_card.h"
#include "members/member_commands.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void findMemberByDni() {
    drawPanel(1, 3, 50, 10, "");
    setWindow(3, 5, 49, 9);
    endLine();
    writeText("Introduzca el D.N.I. del socio a buscar ");
    endLine();
    const std::int32_t dni = readNumber();
    skipLine();

    setWindow(1, 1, 80, 25);
    drawBackdrop();
    drawPanel(1, 3, 80, 23, "");
    setWindow(2, 5, 60, 17);
    writeText(" ");
    endLine();

    // The first member in file order is the one shown; the scan leaves it in currentMember.
    bool found = false;
    scanRecords(MEMBERS_FILE, currentMember, [&](MemberScan&) {
        found = currentMember.dni == dni;
        return found ? ScanStep::stop : ScanStep::next;
    });
    if (found) {
        writeMemberCard();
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
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
