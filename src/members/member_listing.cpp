// " Listar socios": pages through "socios.mto" in file order, one member a page inside the work
// panel the main loop has drawn, until the file ends or Esc is pressed.
#include "console/console.h"
#include "console/mouse.h"
#include "members/member_commands.h"
#include "screens/member_card.h"
#include "screens/panels.h"
#include "screens/record_pages.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void listMembers() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    setWindow(2, 5, 60, 17);
    writeText(" Listado de los socios ");
    endLine();
    endLine();
    const std::int64_t shown = pageThroughRecords(MEMBERS_FILE, currentMember, [] {
        mouseHide();
        writeMemberCard(currentMember);
    });
    if (shown == 0) {
        writeText(" No se han encontrado socios");
        endLine();
        waitWholeKey();
    }
}

}  // namespace merlanto
