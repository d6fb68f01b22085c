// " Hora ": the time of day in the small question panel until a key is pressed.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// Shows the hour and minute as the clock gives them when the command starts, unpadded, and
// waits for one key byte.
void showTime(CounterSession& counter);

}  // namespace merlanto
