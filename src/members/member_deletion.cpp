// " Borrar todos socios": a warning and a yes/no key, then "socios.mto" emptied in place. The
// program empties the file itself, so the effect is the same on every system, the file keeps
// its permissions and the folder needs no write right.
#include "base/cp437.h"
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/counter_notices.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"

namespace merlanto {

void deleteAllMembers(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    openNoticePanel(console);
    // Two characters wider than the window: its end wraps onto the next row.
    console.writeText(" ¡¡ ATENCION !! Se van a borrar todos los registros de los socios"_cp);
    console.endLine();
    console.writeText(" ¿Desea Continuar? (S/N) "_cp);
    console.endLine();
    if (readYesKey(console)) {
        if (emptyRecordFile(MEMBERS_FILE, MemberRecord::size, &counter.lockWaits)) {
            logMembersDeleted();
        } else {
            showMembersNotDeleted(console);
        }
    }
}

}  // namespace merlanto
