// What a shop keeper pastes by mistake: a block of about 10 KB of lines. Typed, its lines would
// open Nuevo, choose Nueva pelicula and answer every question of it, one movie after another.
#pragma once

#include <cstddef>
#include <string>

namespace merlanto::test {

inline constexpr std::size_t kPastedLineEnds = 144;

// The block, UTF-8, each line ended by a line feed. Its first line holds a tab and an ñ.
std::string pastedLines();

// The first line as the line editor keeps it: in code page 437, the tab left out.
std::string firstPastedLineAsTyped();

}  // namespace merlanto::test
