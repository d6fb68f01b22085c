// " Listar socios": pages through "socios.mto" in file order, one member a page inside the work
// panel the main loop has drawn, until the file ends or Esc is pressed.
#include "console/console.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "members/member_card.h"
#include "members/member_commands.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void listMembers() {
    setWindow(2, 5, 60, 17);
    writeText(" Listado de los socios ");
    endLine();
    endLine();
    const std::int64_t shown = scanRecords(MEMBERS_FILE, currentMember, [](MemberScan&) {
        mouseHide();
        writeMemberCard();
        endLine();
        endLine();
        writeText(" PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR");
        mouseReset();
        mouseShow();
        if (waitWholeKey() == keys::escape) return ScanStep::stop;
        clearWindow();
        return ScanStep::next;
    });
    if (shown == 0) {
        writeText(" No se han encontrado socios");
        endLine();
        waitWholeKey();
    }
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
