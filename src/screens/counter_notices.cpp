#include "screens/counter_notices.h"

#include <string_view>

#include "console/console.h"
#include "screens/panels.h"

namespace merlanto {

void showChangedAtOtherCounter() {
    // Two short lines: the command windows are 39 columns wide.
    writeText(" Registro cambiado en otro mostrador");
    endLine();
    writeText(" Repita la operacion");
    waitWholeKey();
}

void showMembersNotDeleted() {
    writeText(" No se han podido borrar los socios");
    waitWholeKey();
}

namespace {

// A notice of two lines in a panel over the first screen, read before the work begins.
void showStartNotice(std::string_view first, std::string_view second) {
    openNoticePanel();
    writeText(first);
    endLine();
    writeText(second);
    endLine();
    writeText(" PULSE UNA TECLA PARA CONTINUAR");
    waitWholeKey();
    useWholeScreen();
}

}  // namespace

void showWorkingWithoutLocks() {
    showStartNotice(" Este disco no admite bloqueos de registros:",
                    " trabaje en un solo mostrador a la vez");
}

void showHistoryNotKept() {
    showStartNotice(" No se puede crear el historial merlanto.log:",
                    " los cambios no quedaran anotados");
}

}  // namespace merlanto
