// The window must hold the PC screen's 80 columns and 25 rows. While it is smaller, the screen
// gives way to a notice that says what is missing and the way out, and what is typed or clicked
// meanwhile is not for the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace merlanto {

struct WindowSize {
    int rows = 0;
    int columns = 0;
    bool operator==(const WindowSize&) const = default;
};

// The size of the terminal's window on `fd`, or nothing when the terminal does not say.
std::optional<WindowSize> windowSize(int fd);

bool tooSmallForTheScreen(WindowSize size);

// The notice's lines for a window of `size`: none of them wider, no more of them than it has rows.
std::vector<std::string> smallWindowNotice(WindowSize size);

}  // namespace merlanto
