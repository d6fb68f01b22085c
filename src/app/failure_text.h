// The I/O-error stop told in words for the command line, where the full screen's
// "Runtime error NNN" would say little.
#pragma once

#include <string>

#include "base/program_end.h"

namespace merlanto {

// "cannot open nuevas.mto: file not found (error 2)".
std::string failureText(const RuntimeError& error);

}  // namespace merlanto
