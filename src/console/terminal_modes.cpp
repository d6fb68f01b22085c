#include "console/terminal_modes.h"

#include <unistd.h>

#include <cerrno>

#include "console/signals.h"
#include "console/terminal_description.h"

namespace merlanto {

namespace {

// Modes the description does not name: mouse reports for presses, releases and motion while a
// button is held, in the SGR form where the terminal has it (the reports are parsed here, so
// every one carries its button), and Alt sending Esc and the letter rather than an 8-bit one.
constexpr std::string_view kMouseOn = "\033[?1002h\033[?1006h";
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1002l";
constexpr std::string_view kMetaSendsEscapeOn = "\033[?1036h";
constexpr std::string_view kMetaSendsEscapeOff = "\033[?1036l";
constexpr std::string_view kAskMetaSendsEscape = "\033[?1036$p";

// Every key as it is typed, Ctrl+C and Ctrl+S included, and nothing echoed: the program reads
// the bytes and decides what they mean.
termios programModes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace

void writeToTerminal(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal went away: its hang-up ends the program
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

TerminalModes::TerminalModes(const TerminalDescription& description, int fd, bool mouse)
    : description_(description), fd_(fd), mouse_(mouse) {
    tcgetattr(fd_, &normal_);
    program_ = programModes(normal_);
}

void TerminalModes::askMetaMode() {
    askedMeta_ = true;
    writeToTerminal(fd_, kAskMetaSendsEscape);
}

void TerminalModes::noteMetaAnswer(int state) {
    if (!askedMeta_) return;
    userMetaMode_ = state;
    if (entered_) armCrashRestore();
}

void TerminalModes::noteRows(int rows) {
    rows_ = rows;
    if (entered_) armCrashRestore();
}

void TerminalModes::enter() {
    // The modes first: from the background this stops the program until it is the foreground
    // again, before anything is written.
    tcsetattr(fd_, TCSADRAIN, &program_);
    std::string bytes;
    // Bracketed paste, where the terminal has it, so a paste is told from typing.
    for (const TextCapability capability :
         {TextCapability::programScreenOn, TextCapability::lineDrawingEnable,
          TextCapability::keypadOn, TextCapability::bracketedPasteOn})
        bytes += description_.text(capability);
    if (mouse_) {
        bytes += kMetaSendsEscapeOn;
        bytes += kMouseOn;
    }
    writeToTerminal(fd_, bytes);
    entered_ = true;
    armCrashRestore();
}

void TerminalModes::leave() {
    if (!entered_) return;
    entered_ = false;
    signals::disarmCrashRestore();
    writeToTerminal(fd_, leaveBytes());
    tcsetattr(fd_, TCSADRAIN, &normal_);
}

void TerminalModes::stopMouse() {
    if (mouse_) writeToTerminal(fd_, kMouseOff);
}

// Mouse reports and bracketed paste off first, so that none arrives after the program; "meta
// sends escape" as the terminal said the user had it (off when it did not say); the style reset
// and the cursor on a cleared last row, where the shell's prompt comes; the keypad and the
// normal screen back.
std::string TerminalModes::leaveBytes() const {
    std::string bytes = description_.text(TextCapability::bracketedPasteOff);
    if (mouse_) {
        bytes += kMouseOff;
        const bool metaWasOn = userMetaMode_ == 1 || userMetaMode_ == 3;
        bytes += metaWasOn ? kMetaSendsEscapeOn : kMetaSendsEscapeOff;
    }
    bytes += description_.text(TextCapability::allAttributesOff);
    bytes += description_.withParameters(TextCapability::cursorAddress, rows_ - 1, 0);
    bytes += description_.text(TextCapability::eraseToLineEnd);
    for (const TextCapability capability :
         {TextCapability::keypadOff, TextCapability::programScreenOff})
        bytes += description_.text(capability);
    return bytes;
}

void TerminalModes::armCrashRestore() const {
    signals::armCrashRestore(fd_, leaveBytes(), normal_);
}

}  // namespace merlanto
