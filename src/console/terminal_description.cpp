#include "console/terminal_description.h"

#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "console/pc_keys.h"

// The terminfo header names every capability as an object-like macro (columns, lines, bell...);
// it comes last, and this unit is compiled on its own, so the macros reach no other code.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace merlanto {

namespace {

// What the shop keeper is told to set: the type nearly every terminal of today understands.
constexpr std::string_view kTypeHint =
    "; indique el tipo de su terminal, por ejemplo TERM=xterm-256color";

std::string refusal(std::string_view what) {
    return std::string(what) + std::string(kTypeHint);
}

// The string of the current terminal's description, as it stands; empty when it has none.
std::string stringCapability(std::string_view name) {
    const std::string terminfoName(name);
    const char* value = tigetstr(terminfoName.c_str());
    // (char*)-1 is how the library says the name is not a string capability.
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
    return value;
}

}  // namespace

std::string withoutPadding(std::string_view control) {
    std::string plain;
    for (std::size_t at = 0; at < control.size(); ++at) {
        // Jumps to the closing mark, and the loop's own step moves past it: "ab$<5>c" gives "abc".
        // An opening mark that is never closed is kept as ordinary text.
        if (control.substr(at, 2) == "$<") {
            const std::size_t end = control.find('>', at);
            if (end != std::string_view::npos) {
                at = end;
                continue;
            }
        }
        plain += control[at];
    }
    return plain;
}

TerminalDescription::TerminalDescription(std::string name) : name_(std::move(name)) {
    if (name_.empty()) throw std::runtime_error(refusal("falta la variable TERM"));
    int error = 0;
    // With an error code asked for, the library reports instead of ending the program.
    if (setupterm(name_.c_str(), STDOUT_FILENO, &error) != OK) {
        throw std::runtime_error(
            refusal("no se conoce el terminal \"" + name_ + "\" (variable TERM)"));
    }
    description_ = cur_term;
    readCapabilities();
    if (text(TextCapability::cursorAddress)
            .empty()) {  // TERM=dumb, say: the screen cannot be drawn there
        throw std::runtime_error(
            refusal("el terminal \"" + name_ + "\" no puede situar el cursor (variable TERM)"));
    }
}

// Every capability the program uses, from the description setupterm has just made current.
void TerminalDescription::readCapabilities() {
    for (const auto& [capability, terminfoName] : kTextCapabilityNames) {
        std::string& format = formats_[capabilityIndex(capability)];
        format = stringCapability(terminfoName);
        texts_[capabilityIndex(capability)] = withoutPadding(format);
    }
    for (const auto& [capability, terminfoName] : kNumberCapabilityNames) {
        const int value = tigetnum(std::string(terminfoName).c_str());
        numbers_[capabilityIndex(capability)] = value < 0 ? -1 : value;
    }
    for (const auto& [capability, terminfoName] : kFlagCapabilityNames)
        flags_[capabilityIndex(capability)] = tigetflag(std::string(terminfoName).c_str()) > 0;
}

TerminalDescription::~TerminalDescription() {
    if (description_ != nullptr) del_curterm(description_);
}

// The library's query functions take no description but read the global cur_term, so a query that
// skipped this step could answer for another terminal.
void TerminalDescription::select() const {
    if (cur_term != description_) set_curterm(description_);
}

const std::string& TerminalDescription::text(TextCapability capability) const {
    return texts_[capabilityIndex(capability)];
}

std::string TerminalDescription::withParameters(TextCapability capability, int first,
                                                int second) const {
    const std::string& format = formats_[capabilityIndex(capability)];
    if (format.empty()) return {};
    select();
    const char* filled = tiparm(format.c_str(), first, second);
    return filled == nullptr ? std::string() : withoutPadding(filled);
}

int TerminalDescription::number(NumberCapability capability) const {
    return numbers_[capabilityIndex(capability)];
}

bool TerminalDescription::flag(FlagCapability capability) const {
    return flags_[capabilityIndex(capability)];
}

std::vector<KeyString> TerminalDescription::keyStrings() const {
    using enum TextCapability;
    struct Named {
        TextCapability capability;
        PcKey key;
    };
    const Named named[] = {
        {keyUp, extendedKey(scan::up)},
        {keyDown, extendedKey(scan::down)},
        {keyLeft, extendedKey(scan::left)},
        {keyRight, extendedKey(scan::right)},
        {keyHome, extendedKey(scan::home)},
        {keyEnd, extendedKey(scan::end)},
        {keyPageUp, extendedKey(scan::pageUp)},
        {keyPageDown, extendedKey(scan::pageDown)},
        {keyInsert, extendedKey(scan::insert)},
        {keyDelete, extendedKey(scan::del)},
        {keyBackTab, extendedKey(scan::shiftTab)},
        {keypadUpperLeft, extendedKey(scan::home)},
        {keypadLowerLeft, extendedKey(scan::end)},
        {keypadUpperRight, extendedKey(scan::pageUp)},
        {keypadLowerRight, extendedKey(scan::pageDown)},
        {keypadCentre, extendedKey(scan::keypadCentre)},
        {keypadEnter, ordinaryKey(keys::enter)},
        {keyF1, extendedKey(scan::function(1))},
        {keyF2, extendedKey(scan::function(2))},
        {keyF3, extendedKey(scan::function(3))},
        {keyF4, extendedKey(scan::function(4))},
        {keyF5, extendedKey(scan::function(5))},
        {keyF6, extendedKey(scan::function(6))},
        {keyF7, extendedKey(scan::function(7))},
        {keyF8, extendedKey(scan::function(8))},
        {keyF9, extendedKey(scan::function(9))},
        {keyF10, extendedKey(scan::function(10))},
        {keyF11, extendedKey(scan::f11)},
        {keyF12, extendedKey(scan::f12)},
    };
    std::vector<KeyString> strings;
    for (const Named& key : named) {
        const std::string& bytes = text(key.capability);
        if (!bytes.empty()) strings.push_back(KeyString{bytes, key.key});
    }
    return strings;
}

bool TerminalDescription::reportsMouse() const {
    if (!text(TextCapability::mouseIntroducer).empty()) return true;
    for (std::string_view family :
         {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot"}) {
        if (std::string_view(name_).starts_with(family)) return true;
    }
    return false;
}

}  // namespace merlanto
