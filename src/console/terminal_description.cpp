/*
 * Wraps the terminfo library, whose functions work on one global current description, in an object
 * that owns a description of its own. The constructor loads it and refuses a terminal without
 * cursor placement; each query then makes it current before asking the library. Strings leave here
 * as copies without padding, and the different ways the library says "not there" become an empty
 * string, -1 or false.
 */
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
    // Stored before the first query, because text() makes description_ the current one and would
    // otherwise select a null description.
    description_ = cur_term;
    if (text("cup").empty()) {  // TERM=dumb, say: the screen cannot be drawn there
        throw std::runtime_error(
            refusal("el terminal \"" + name_ + "\" no puede situar el cursor (variable TERM)"));
    }
}

TerminalDescription::~TerminalDescription() {
    if (description_ != nullptr) del_curterm(description_);
}

// The library's query functions take no description but read the global cur_term, so a query that
// skipped this step could answer for another terminal.
void TerminalDescription::select() const {
    if (cur_term != description_) set_curterm(description_);
}

std::string TerminalDescription::text(const char* capability) const {
    select();
    const char* value = tigetstr(capability);
    // (char*)-1 is how the library says the name is not a string capability.
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
    return withoutPadding(value);
}

std::string TerminalDescription::withParameters(const char* capability, int first,
                                                int second) const {
    select();
    const char* format = tigetstr(capability);
    if (format == nullptr || reinterpret_cast<std::intptr_t>(format) == -1) return {};
    // The parameters go in first and the padding comes out afterwards. A "cup" format of
    // "\E[%i%p1%d;%p2%dH" filled with 4 and 9 gives "\E[5;10H", as %i makes both count from 1. The
    // result lies in a buffer the library uses again, so it is copied before returning.
    const char* filled = tiparm(format, first, second);
    return filled == nullptr ? std::string() : withoutPadding(filled);
}

int TerminalDescription::number(const char* capability) const {
    select();
    const int value = tigetnum(capability);
    // The library tells an absent number (-1) from a name that is not numeric (-2); callers see -1
    // for both.
    return value < 0 ? -1 : value;
}

bool TerminalDescription::flag(const char* capability) const {
    select();
    // A name that is no flag gives -1, which a plain test for non-zero would take as true.
    return tigetflag(capability) > 0;
}

std::vector<KeyString> TerminalDescription::keyStrings() const {
    struct Named {
        const char* name;
        PcKey key;
    };
    // Several names may stand for one PC key: "khome" and "ka1", the keypad's upper left, both
    // give Home. A new key needs only a row here, with the terminfo name of its string.
    const Named named[] = {
        {"kcuu1", extendedKey(scan::up)},          {"kcud1", extendedKey(scan::down)},
        {"kcub1", extendedKey(scan::left)},        {"kcuf1", extendedKey(scan::right)},
        {"khome", extendedKey(scan::home)},        {"kend", extendedKey(scan::end)},
        {"kpp", extendedKey(scan::pageUp)},        {"knp", extendedKey(scan::pageDown)},
        {"kich1", extendedKey(scan::insert)},      {"kdch1", extendedKey(scan::del)},
        {"kcbt", extendedKey(scan::shiftTab)},     {"ka1", extendedKey(scan::home)},
        {"kc1", extendedKey(scan::end)},           {"ka3", extendedKey(scan::pageUp)},
        {"kc3", extendedKey(scan::pageDown)},      {"kb2", extendedKey(scan::keypadCentre)},
        {"kent", ordinaryKey(keys::enter)},        {"kf1", extendedKey(scan::function(1))},
        {"kf2", extendedKey(scan::function(2))},   {"kf3", extendedKey(scan::function(3))},
        {"kf4", extendedKey(scan::function(4))},   {"kf5", extendedKey(scan::function(5))},
        {"kf6", extendedKey(scan::function(6))},   {"kf7", extendedKey(scan::function(7))},
        {"kf8", extendedKey(scan::function(8))},   {"kf9", extendedKey(scan::function(9))},
        {"kf10", extendedKey(scan::function(10))}, {"kf11", extendedKey(scan::f11)},
        {"kf12", extendedKey(scan::f12)},
    };
    std::vector<KeyString> strings;
    for (const Named& key : named) {
        std::string bytes = text(key.name);
        // A key the terminal does not describe is left out, so no entry has an empty string, which
        // would match any input.
        if (!bytes.empty()) strings.push_back(KeyString{std::move(bytes), key.key});
    }
    return strings;
}

bool TerminalDescription::reportsMouse() const {
    if (!text("kmous").empty()) return true;
    for (std::string_view family :
         {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot"}) {
        // Compares only the beginning of the name, so variants count too: "xterm-256color" is of
        // the "xterm" family.
        if (std::string_view(name_).starts_with(family)) return true;
    }
    return false;
}

}  // namespace merlanto
