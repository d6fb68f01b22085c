#include "games/game_fields.h"

#include <limits>

#include "console/console.h"
#include "store/record_buffers.h"

namespace merlanto {

std::int16_t readGameNumber() {
    const std::int32_t number = readNumber(std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max());
    skipLine();
    return static_cast<std::int16_t>(number);
}

void writeGameCard() {
    writeLabelledLine(" Nombre  : ", currentGame.name.view());
    writeLabelledLine(" Consola : ", currentGame.console.view());
    writeLabelledLine(" Codigo  : ", currentGame.code);
    writeLabelledLine(" Precio  : ", currentGame.price);
    writeLabelledLine(" Cantidad: ", currentGame.quantity);
    writeLabelledLine(" Estado  : ", currentGame.status.view());
}

}  // namespace merlanto
