/*
 * Measures the terminal window and composes the notice shown while that window cannot hold the
 * screen. A size measured here can be tested against the screen and then handed to the notice,
 * which cuts its fixed lines to the width, wraps the way out below them and trims the whole to the
 * height. No state is kept between calls.
 */
#include "console/small_window.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <sstream>
#include <string_view>

#include "console/screen.h"

namespace merlanto {

namespace {

// Short lines, so that most of the notice is read even in a very narrow window.
constexpr std::string_view kWhatIsMissing[] = {
    "La ventana es demasiado", "pequena: Merlanto necesita", "80 columnas y 25 filas."};
constexpr std::string_view kWayOut = " Amplie la ventana o pulse Ctrl+C para salir";

// `text` broken between words into lines of at most `columns`; a word longer than that is cut.
std::vector<std::string> wrapped(std::string_view text, int columns) {
    const auto width = static_cast<std::size_t>(columns);
    std::vector<std::string> lines;
    std::string line(text.substr(0, text.find_first_not_of(' ')));  // the leading blank stays
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        // The joining blank counts only when the line does not already end in one: at 40 columns
        // the first line stops after "para" (38), since "salir" would make it 44.
        const bool fits = line.empty() || line.back() == ' '
                              ? line.size() + word.size() <= width
                              : line.size() + 1 + word.size() <= width;
        if (!fits && !line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty() && line.back() != ' ') line += ' ';
        line += word;
        if (line.size() > width) line.resize(width);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::optional<WindowSize> windowSize(int fd) {
    winsize size{};
    // A call that succeeds may still report zeros, which mean that the size is not known.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return std::nullopt;
    return WindowSize{size.ws_row, size.ws_col};
}

bool tooSmallForTheScreen(WindowSize size) {
    return size.rows < Screen::rows || size.columns < Screen::columns;
}

std::vector<std::string> smallWindowNotice(WindowSize size) {
    std::vector<std::string> lines;
    // Returns before the casts below, where a negative width would turn into a huge one.
    if (size.columns <= 0) return lines;
    for (const std::string_view line : kWhatIsMissing)
        lines.emplace_back(line.substr(0, static_cast<std::size_t>(size.columns)));
    lines.emplace_back();
    for (std::string& line : wrapped(kWayOut, size.columns))
        lines.push_back(std::move(line));
    // Rows are dropped from the end, so what is missing outlasts the way out.
    if (lines.size() > static_cast<std::size_t>(std::max(size.rows, 0)))
        lines.resize(static_cast<std::size_t>(std::max(size.rows, 0)));
    return lines;
}

}  // namespace merlanto
