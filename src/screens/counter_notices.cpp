#include "screens/counter_notices.h"

#include "console/console.h"
#include "screens/drawing.h"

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

void showWorkingWithoutLocks() {
    drawPanel(1, 3, 67, 10, "");
    setWindow(3, 5, 65, 9);
    writeText(" ");
    endLine();
    writeText(" Este disco no admite bloqueos de registros:");
    endLine();
    writeText(" trabaje en un solo mostrador a la vez");
    endLine();
    writeText(" PULSE UNA TECLA PARA CONTINUAR");
    waitWholeKey();
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
