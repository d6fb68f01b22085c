/*
 * Spells out, for three enumerations, the terminfo name that goes with each enumerator, and makes
 * the compiler check the pairing. TerminalDescription::readCapabilities walks the tables once,
 * looks each name up in the current description and stores the result in the slot of its
 * enumerator; later queries index those slots and use no names. The extern declarations in the
 * header give these constexpr tables external linkage; without them the tables would be local to
 * this unit.
 */
#include "console/terminal_capabilities.h"

namespace merlanto {

// These names go to tigetstr, which matches them exactly, capitals included. One it does not know
// yields an empty string, just like a capability the terminal lacks, so a misspelling raises no
// error when the program runs.
constexpr std::array<CapabilityName<TextCapability>, capabilityIndex(TextCapability::count)>
    kTextCapabilityNames = {{
        {TextCapability::clearScreen, "clear"},
        {TextCapability::eraseToLineEnd, "el"},
        {TextCapability::eraseCharacters, "ech"},
        {TextCapability::cursorAddress, "cup"},
        {TextCapability::columnAddress, "hpa"},
        {TextCapability::cursorRight, "cuf1"},
        {TextCapability::cursorRightBy, "cuf"},
        {TextCapability::cursorLeft, "cub1"},
        {TextCapability::allAttributesOff, "sgr0"},
        {TextCapability::bold, "bold"},
        {TextCapability::blink, "blink"},
        {TextCapability::reverse, "rev"},
        {TextCapability::foreground, "setaf"},
        {TextCapability::background, "setab"},
        {TextCapability::lineDrawingPairs, "acsc"},
        {TextCapability::lineDrawingOn, "smacs"},
        {TextCapability::lineDrawingOff, "rmacs"},
        {TextCapability::lineDrawingEnable, "enacs"},
        {TextCapability::marginsOff, "rmam"},
        {TextCapability::marginsOn, "smam"},
        {TextCapability::bell, "bel"},
        {TextCapability::flashScreen, "flash"},
        {TextCapability::programScreenOn, "smcup"},
        {TextCapability::programScreenOff, "rmcup"},
        {TextCapability::keypadOn, "smkx"},
        {TextCapability::keypadOff, "rmkx"},
        {TextCapability::bracketedPasteOn, "BE"},
        {TextCapability::bracketedPasteOff, "BD"},
        {TextCapability::cursorNormal, "cnorm"},
        {TextCapability::mouseIntroducer, "kmous"},
        {TextCapability::keyUp, "kcuu1"},
        {TextCapability::keyDown, "kcud1"},
        {TextCapability::keyLeft, "kcub1"},
        {TextCapability::keyRight, "kcuf1"},
        {TextCapability::keyHome, "khome"},
        {TextCapability::keyEnd, "kend"},
        {TextCapability::keyPageUp, "kpp"},
        {TextCapability::keyPageDown, "knp"},
        {TextCapability::keyInsert, "kich1"},
        {TextCapability::keyDelete, "kdch1"},
        {TextCapability::keyBackTab, "kcbt"},
        {TextCapability::keypadUpperLeft, "ka1"},
        {TextCapability::keypadLowerLeft, "kc1"},
        {TextCapability::keypadUpperRight, "ka3"},
        {TextCapability::keypadLowerRight, "kc3"},
        {TextCapability::keypadCentre, "kb2"},
        {TextCapability::keypadEnter, "kent"},
        {TextCapability::keyF1, "kf1"},
        {TextCapability::keyF2, "kf2"},
        {TextCapability::keyF3, "kf3"},
        {TextCapability::keyF4, "kf4"},
        {TextCapability::keyF5, "kf5"},
        {TextCapability::keyF6, "kf6"},
        {TextCapability::keyF7, "kf7"},
        {TextCapability::keyF8, "kf8"},
        {TextCapability::keyF9, "kf9"},
        {TextCapability::keyF10, "kf10"},
        {TextCapability::keyF11, "kf11"},
        {TextCapability::keyF12, "kf12"},
    }};

// Looked up with tigetnum; its negative answers, for an absent or an unknown name, are both stored
// as -1.
constexpr std::array<CapabilityName<NumberCapability>, capabilityIndex(NumberCapability::count)>
    kNumberCapabilityNames = {{
        {NumberCapability::colours, "colors"},
        {NumberCapability::lines, "lines"},
        {NumberCapability::columns, "cols"},
    }};

// Looked up with tigetflag, where only a positive answer counts as set, so an unknown name reads
// as false.
constexpr std::array<CapabilityName<FlagCapability>, capabilityIndex(FlagCapability::count)>
    kFlagCapabilityNames = {{
        {FlagCapability::backgroundErase, "bce"},
        {FlagCapability::autoMargins, "am"},
        {FlagCapability::wrapWaits, "xenl"},
        {FlagCapability::moveKeepsStyle, "msgr"},
    }};

namespace {

// Every enumerator once, in the enumeration's order: an enumerator is its entry's index.
template <class Capability, std::size_t entries>
consteval bool inEnumerationOrder(const std::array<CapabilityName<Capability>, entries>& names) {
    for (std::size_t at = 0; at < entries; ++at) {
        // A forgotten entry is caught too, because the array takes its size from `count` and fills
        // the tail with zeros. With a fourth number enumerator and no entry for it, names[3] holds
        // enumerator 0, and 0 != 3 fails. Swapped entries fail at the first one out of place.
        if (capabilityIndex(names[at].capability) != at) return false;
    }
    return true;
}
// A table that breaks the order stops the build here. Otherwise the slot of a missing enumerator
// would never be written: a missing number would read as 0 instead of the -1 that means absent.
static_assert(inEnumerationOrder(kTextCapabilityNames));
static_assert(inEnumerationOrder(kNumberCapabilityNames));
static_assert(inEnumerationOrder(kFlagCapabilityNames));

}  // namespace

}  // namespace merlanto
