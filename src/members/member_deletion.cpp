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

void deleteAllMembers() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    openNoticePanel();
    // Two characters wider than the window: its end wraps onto the next row.
    writeText(" ¡¡ ATENCION !! Se van a borrar todos los registros de los socios"_cp);
    endLine();
    writeText(" ¿Desea Continuar? (S/N) "_cp);
    endLine();
    if (readYesKey()) {
        if (emptyRecordFile(MEMBERS_FILE, MemberRecord::size)) {
            logMembersDeleted();
        } else {
            showMembersNotDeleted();
        }
    }
}

}  // namespace merlanto
