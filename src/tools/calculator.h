// The shop's four-operation calculator behind " Calculadora": whole numbers of 32 bits, asked
// for and shown in the work panel the main loop draws before it.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// Calculates until a calculation is entered with both operands 0.
void runCalculator(CounterSession& counter);

}  // namespace merlanto
