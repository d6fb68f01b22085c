#include "console/terminal_palette.h"

#include "console/terminal_description.h"

namespace merlanto {

Palette::Palette(const TerminalDescription& description)
    : reset_(description.text(TextCapability::allAttributesOff)),
      bold_(description.text(TextCapability::bold)),
      blink_(description.text(TextCapability::blink)),
      reverse_(description.text(TextCapability::reverse)) {
    const int colours = description.number(NumberCapability::colours);
    const bool settable = !description.text(TextCapability::foreground).empty() &&
                          !description.text(TextCapability::background).empty();
    if (!settable || colours < 8) return;
    kind_ = colours >= 16 ? Kind::sixteen : Kind::eight;
    const int foregrounds = kind_ == Kind::sixteen ? 16 : 8;
    for (int colour = 0; colour < foregrounds; ++colour)
        foregrounds_[colour] = description.withParameters(TextCapability::foreground, colour);
    for (int colour = 0; colour < 8; ++colour)
        backgrounds_[colour] = description.withParameters(TextCapability::background, colour);
}

TerminalStyle Palette::styleOf(std::uint8_t attribute) const {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    TerminalStyle style;
    style.blink = (attribute & 0x80) != 0 && !blink_.empty();
    // Attribute 0x1E has foreground 14 and background 1: sixteen gives ANSI 11 on 4, eight gives 3
    // on 4 with bold.
    switch (kind_) {
        case Kind::sixteen:
            style.foreground = ansiColour(foreground);
            style.background = ansiColour(background);
            break;
        case Kind::eight:
            // Bright colours as bold, the way 8-colour terminals show them.
            style.foreground = ansiColour(foreground & 7);
            style.background = ansiColour(background);
            style.bold = (foreground & 8) != 0 && !bold_.empty();
            break;
        case Kind::none:
            style.reverse = background != 0 && !reverse_.empty();
            style.bold = (foreground & 8) != 0 && !bold_.empty();
            break;
    }
    return style;
}

bool Palette::needsReset(const TerminalStyle& from, const TerminalStyle& to) const {
    return (from.bold && !to.bold) || (from.blink && !to.blink) || (from.reverse && !to.reverse);
}

std::string Palette::change(const TerminalStyle& from, const TerminalStyle& to) const {
    std::string bytes;
    if (to.bold && !from.bold) bytes += bold_;
    if (to.blink && !from.blink) bytes += blink_;
    if (to.reverse && !from.reverse) bytes += reverse_;
    // After a reset `from` holds -1, so both colours are sent again.
    if (to.foreground >= 0 && from.foreground != to.foreground)
        bytes += foregrounds_[static_cast<std::size_t>(to.foreground)];
    if (to.background >= 0 && from.background != to.background)
        bytes += backgrounds_[static_cast<std::size_t>(to.background)];
    return bytes;
}

}  // namespace merlanto
