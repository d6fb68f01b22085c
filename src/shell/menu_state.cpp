#include "shell/menu_state.h"

namespace merlanto {

MenuState menu;

}  // namespace merlanto
