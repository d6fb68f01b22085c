// " Borrar todos socios": a warning and a yes/no key, then "socios.mto" removed and created
// again empty. The program removes the file itself, so the effect is the same on every system.
#include <filesystem>
#include <system_error>

#include "base/cp437.h"
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/drawing.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"

namespace merlanto {

void deleteAllMembers() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    drawPanel(1, 3, 67, 10, "");
    setWindow(3, 5, 65, 9);
    writeText(" ");
    endLine();
    // Two characters wider than the window: its end wraps onto the next row.
    writeText(" ¡¡ ATENCION !! Se van a borrar todos los registros de los socios"_cp);
    endLine();
    writeText(" ¿Desea Continuar? (S/N) "_cp);
    endLine();
    if (readYesKey()) {
        // A file that cannot be removed stays as it was, and the command ends as after a
        // removal; nothing is reported.
        std::error_code notRemoved;
        std::filesystem::remove(std::filesystem::path(MEMBERS_FILE), notRemoved);
        openOrCreate(MEMBERS_FILE, MemberRecord::size);
        logMembersDeleted();
    }
}

}  // namespace merlanto
