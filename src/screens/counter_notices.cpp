#include "screens/counter_notices.h"

#include <string_view>

#include "console/console.h"
#include "screens/panels.h"

namespace merlanto {

void showChangedAtOtherCounter(Console& console) {
    // Two short lines: the command windows are 39 columns wide.
    console.writeText(" Registro cambiado en otro mostrador");
    console.endLine();
    console.writeText(" Repita la operacion");
    console.waitWholeKey();
}

void showMembersNotDeleted(Console& console) {
    console.writeText(" No se han podido borrar los socios");
    console.waitWholeKey();
}

namespace {

// A notice of two lines in a panel over the first screen, read before the work begins.
void showStartNotice(Console& console, std::string_view first, std::string_view second) {
    openNoticePanel(console);
    console.writeText(first);
    console.endLine();
    console.writeText(second);
    console.endLine();
    console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
    console.waitWholeKey();
    useWholeScreen(console);
}

}  // namespace

void showWorkingWithoutLocks(Console& console) {
    showStartNotice(console, " Este disco no admite bloqueos de registros:",
                    " trabaje en un solo mostrador a la vez");
}

void showHistoryNotKept(Console& console) {
    showStartNotice(console, " No se puede crear el historial merlanto.log:",
                    " los cambios no quedaran anotados");
}

}  // namespace merlanto
