// The terminal capabilities the program uses, named once: an enumerator for each and one table of
// their terminfo names. The terminal's description reads every one of them when it is loaded, and
// the rest of the console asks for them by enumerator, so a name can only be misspelt here, where
// a test reads each against real terminal descriptions.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace merlanto {

// Control strings, some with parameters, and the strings the terminal's keys send.
enum class TextCapability {
    clearScreen,
    eraseToLineEnd,
    eraseCharacters,  // a number of cells from the cursor on
    cursorAddress,    // row and column
    columnAddress,
    cursorRight,
    cursorRightBy,
    cursorLeft,
    allAttributesOff,
    bold,
    blink,
    reverse,
    foreground,
    background,
    lineDrawingPairs,  // the alternate set's characters for the line-drawing shapes
    lineDrawingOn,
    lineDrawingOff,
    lineDrawingEnable,
    marginsOff,
    marginsOn,
    bell,
    flashScreen,
    programScreenOn,  // the alternate screen
    programScreenOff,
    keypadOn,
    keypadOff,
    bracketedPasteOn,
    bracketedPasteOff,
    cursorNormal,
    mouseIntroducer,
    keyUp,
    keyDown,
    keyLeft,
    keyRight,
    keyHome,
    keyEnd,
    keyPageUp,
    keyPageDown,
    keyInsert,
    keyDelete,
    keyBackTab,
    keypadUpperLeft,
    keypadLowerLeft,
    keypadUpperRight,
    keypadLowerRight,
    keypadCentre,
    keypadEnter,
    keyF1,
    keyF2,
    keyF3,
    keyF4,
    keyF5,
    keyF6,
    keyF7,
    keyF8,
    keyF9,
    keyF10,
    keyF11,
    keyF12,
    count,  // not a capability: how many there are
};

enum class NumberCapability {
    colours,
    lines,
    columns,
    count,
};

enum class FlagCapability {
    backgroundErase,  // an erase fills in the current background colour
    autoMargins,
    wrapWaits,  // after the last column, the cursor waits there for the next character
    moveKeepsStyle,
    count,
};

template <class Capability>
struct CapabilityName {
    Capability capability;
    std::string_view name;
};

template <class Capability>
constexpr std::size_t capabilityIndex(Capability capability) {
    return static_cast<std::size_t>(capability);
}

// The terminfo name of each capability, in the order of its enumeration, so that an enumerator
// is its entry's index (terminal_capabilities.cpp checks it as it compiles).
extern const std::array<CapabilityName<TextCapability>, capabilityIndex(TextCapability::count)>
    kTextCapabilityNames;
extern const std::array<CapabilityName<NumberCapability>, capabilityIndex(NumberCapability::count)>
    kNumberCapabilityNames;
extern const std::array<CapabilityName<FlagCapability>, capabilityIndex(FlagCapability::count)>
    kFlagCapabilityNames;

}  // namespace merlanto
