// " Listar socios": pages through "socios.mto" in file order, one member a page inside the work
// panel the main loop has drawn, until the file ends or Esc is pressed.
#include "console/console.h"
#include "console/mouse.h"
#include "members/member_commands.h"
#include "screens/member_card.h"
#include "screens/panels.h"
#include "screens/record_pages.h"
#include "store/file_steps.h"

namespace merlanto {

void listMembers(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    console.setWindow(2, 5, 60, 17);
    console.writeText(" Listado de los socios ");
    console.endLine();
    console.endLine();
    const std::int64_t shown =
        pageThroughRecords(counter, MEMBERS_FILE, counter.currentMember, [&] {
            counter.mouse.hide();
            writeMemberCard(console, counter.currentMember);
        });
    if (shown == 0) {
        console.writeText(" No se han encontrado socios");
        console.endLine();
        console.waitWholeKey();
    }
}

}  // namespace merlanto
