// The terminal's description from the terminfo database, read once at start: the control
// strings, numbers and flags the program uses, and the strings its keys send. Only this file's
// unit knows the terminfo functions; everything else asks it by capability
// (console/terminal_capabilities.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_decoder.h"
#include "console/terminal_capabilities.h"

struct term;  // the terminfo library's description

namespace merlanto {

class TerminalDescription {
  public:
    // Reads the description of the terminal type `name` (the TERM variable). Throws
    // std::runtime_error with a message for the shop keeper that names TERM and what to set when
    // the type is missing, unknown, or cannot place the cursor.
    explicit TerminalDescription(std::string name);
    ~TerminalDescription();
    TerminalDescription(const TerminalDescription&) = delete;
    TerminalDescription& operator=(const TerminalDescription&) = delete;

    const std::string& name() const { return name_; }

    // A string capability without its padding, or empty when the terminal has none.
    const std::string& text(TextCapability capability) const;
    // A string capability with its parameters filled in, or empty when the terminal has none.
    std::string withParameters(TextCapability capability, int first, int second = 0) const;
    // A numeric capability, or -1 when the terminal has none.
    int number(NumberCapability capability) const;
    bool flag(FlagCapability capability) const;

    // The key strings of the description, as the PC keys they stand for.
    std::vector<KeyString> keyStrings() const;
    // Whether the terminal speaks xterm mouse reports: its description names a mouse
    // introducer, or it is of a family known to report.
    bool reportsMouse() const;

  private:
    void readCapabilities();
    void select() const;

    std::string name_;
    term* description_ = nullptr;
    // Every capability of the tables, read when the description is loaded: the strings without
    // their padding, and as they stand for those that take parameters.
    std::array<std::string, capabilityIndex(TextCapability::count)> texts_;
    std::array<std::string, capabilityIndex(TextCapability::count)> formats_;
    std::array<int, capabilityIndex(NumberCapability::count)> numbers_{};
    std::array<bool, capabilityIndex(FlagCapability::count)> flags_{};
};

// A control string without its padding marks ("$<5>"): a terminal on a line of today's speed
// needs no delays, and the marks must never reach the screen as text.
std::string withoutPadding(std::string_view control);

}  // namespace merlanto
