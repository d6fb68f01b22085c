#include "games/game_fields.h"

#include "console/console.h"
#include "store/record_buffers.h"

namespace merlanto {

void writeGameCard() {
    writeLabelledLine(" Nombre  : ", currentGame.name.view());
    writeLabelledLine(" Consola : ", currentGame.console.view());
    writeLabelledLine(" Codigo  : ", currentGame.code);
    writeLabelledLine(" Precio  : ", currentGame.price);
    writeLabelledLine(" Cantidad: ", currentGame.quantity);
    writeLabelledLine(" Estado  : ", currentGame.status.view());
}

}  // namespace merlanto
