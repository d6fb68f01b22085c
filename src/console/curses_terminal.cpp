#include "console/curses_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "console/signals.h"

namespace merlanto {

namespace {

std::string terminalType() {
    const char* type = std::getenv("TERM");
    return type == nullptr ? std::string() : std::string(type);
}

// The locale is the user's from the start, so that the glyphs and what is typed match it.
GlyphTable::Charset takeUserLocale() {
    std::setlocale(LC_ALL, "");
    return localeCharset();
}

WindowSize startingSize(const TerminalDescription& description) {
    if (const auto size = windowSize(STDOUT_FILENO)) return *size;
    const int rows = description.number(NumberCapability::lines);
    const int columns = description.number(NumberCapability::columns);
    return WindowSize{rows > 0 ? rows : Screen::rows, columns > 0 ? columns : Screen::columns};
}

void requireTerminal() {
    if (!isatty(STDIN_FILENO))
        throw std::runtime_error("hace falta un terminal: la entrada no es un terminal");
    if (!isatty(STDOUT_FILENO))
        throw std::runtime_error("hace falta un terminal: la salida no es un terminal");
}

}  // namespace

CursesTerminal::CursesTerminal()
    : description_(terminalType()),
      palette_(description_),
      glyphs_(takeUserLocale(), description_.text(TextCapability::lineDrawingPairs)),
      painter_(description_, palette_, glyphs_),
      modes_(description_, STDOUT_FILENO, description_.reportsMouse()),
      input_(STDIN_FILENO, description_.keyStrings(), startingSize(description_)),
      mouseButtons_(description_.reportsMouse() ? 3 : 0) {
    requireTerminal();
    signals::install();
    // The xterm family can tell how the user has "meta sends escape", to leave it so.
    if (mouseButtons_ > 0 && description_.name().starts_with("xterm")) modes_.askMetaMode();
    modes_.noteRows(input_.size().rows);
    modes_.enter();
    active_ = true;
}

CursesTerminal::~CursesTerminal() {
    restore();
}

void CursesTerminal::restore() {
    if (!active_) return;
    active_ = false;
    modes_.leave();
    // What was typed for the program is not typed into the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void CursesTerminal::present(const Screen& screen) {
    if (!active_) return;
    if (!haveLatest_ || screen.version() != latest_.version() ||
        screen.cursorScreenRow() != latest_.cursorScreenRow() ||
        screen.cursorScreenColumn() != latest_.cursorScreenColumn()) {
        latest_ = screen;
        haveLatest_ = true;
    }
    paint();
}

// Shows the screen the program last presented, or the notice while the window is too small:
// whatever has changed, in one write.
void CursesTerminal::paint() {
    if (!active_ || !haveLatest_) return;
    if (sizeRestsAt_) {
        if (InputClock::now() < *sizeRestsAt_) return;
        sizeRestsAt_.reset();
    }
    repaintDue_ = false;
    std::string bytes = std::move(bells_);
    bells_.clear();
    const WindowSize size = input_.size();
    if (tooSmallForTheScreen(size)) {
        if (!noticeShown_) bytes += painter_.notice(smallWindowNotice(size));
        noticeShown_ = true;
    } else {
        noticeShown_ = false;
        bytes += painter_.update(latest_);
    }
    if (!bytes.empty()) writeToTerminal(STDOUT_FILENO, bytes);
}

void CursesTerminal::paintWithoutWaiting() {
    sizeRestsAt_.reset();
    paint();
}

// The terminal's contents are not known any more: all of it is painted again, once, at the next
// paint.
void CursesTerminal::forgetShown() {
    painter_.forgetShown();
    noticeShown_ = false;
    repaintDue_ = true;
}

std::optional<KeyInput> CursesTerminal::pollInput(std::chrono::milliseconds maxWait) {
    if (!input_.hasInput() && active_) waitForInput(maxWait);
    return input_.takeInput();
}

// Sleeps in the terminal until there is something for the program: a key, a change of the
// pointer, an interrupt, or the end of `maxWait`. A repaint that is due (after a resize, say) is
// made before the sleep, and a held sequence settled when its time is up.
void CursesTerminal::waitForInput(std::chrono::milliseconds maxWait) {
    const bool limited = maxWait != untilInput;
    const InputTime until = limited ? InputClock::now() + maxWait : InputTime::max();
    const std::uint64_t serial = input_.mouse().serial;
    bool inputReadable = false;
    for (;;) {
        lookAtInput(inputReadable);
        if (input_.hasInput() || input_.mouse().serial != serial || signals::endRequest() != 0 ||
            input_.hungUp()) {
            return;
        }
        if (limited && InputClock::now() >= until) return;
        if (repaintDue_) paint();
        inputReadable =
            input_.sleepUntilReadable(wakeTime(limited ? std::optional(until) : std::nullopt))
                .input;
    }
}

// As the wait for input, but only the descriptor, an interrupt or the time end it: what comes
// from the terminal meanwhile is read and kept, and a resize painted, and the sleep goes on.
bool CursesTerminal::waitForReadable(int descriptor, std::chrono::milliseconds maxWait) {
    const bool limited = maxWait != untilInput;
    if (!active_) {  // given back already: only the descriptor is left to wait for
        pollfd watched{descriptor, POLLIN, 0};
        return poll(&watched, 1, limited ? static_cast<int>(maxWait.count()) : -1) > 0;
    }
    const InputTime until = limited ? InputClock::now() + maxWait : InputTime::max();
    bool inputReadable = false;
    for (;;) {
        lookAtInput(inputReadable);
        if (signals::endRequest() != 0 || input_.hungUp()) return false;
        if (limited && InputClock::now() >= until) return false;
        if (repaintDue_) paint();
        const InputPump::Woken woken = input_.sleepUntilReadable(
            wakeTime(limited ? std::optional(until) : std::nullopt), descriptor);
        if (woken.other) return true;
        inputReadable = woken.input;
    }
}

std::optional<InputTime> CursesTerminal::wakeTime(std::optional<InputTime> until) const {
    std::optional<InputTime> wakeAt = until;
    for (const std::optional<InputTime> due : {input_.deadline(), sizeRestsAt_}) {
        if (due && (!wakeAt || *due < *wakeAt)) wakeAt = due;
    }
    return wakeAt;
}

// Reads what has arrived and acts on what the terminal and the signals said meanwhile: an answer,
// a new size, a stop, a continue.
void CursesTerminal::lookAtInput(bool readable) {
    if (!active_) return;
    input_.look(readable);
    if (const auto answer = input_.takeMetaAnswer()) modes_.noteMetaAnswer(*answer);
    if (const auto size = input_.takeNewSize()) {
        modes_.noteRows(size->rows);
        forgetShown();
        sizeRestsAt_ = InputClock::now() + kResizeRest;
    }
    if (signals::takeStopRequest()) stopForTheShell();
    if (signals::takeContinued()) afterContinuing();
}

void CursesTerminal::takePendingInput() {
    lookAtInput();
}

Interrupt CursesTerminal::pendingInterrupt() {
    const int first = signals::endRequest();
    if (first == signals::breakKey) return Interrupt{true, 0};
    return Interrupt{false, first};
}

CalendarTime CursesTerminal::localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                        tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void CursesTerminal::sleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void CursesTerminal::bell() {
    const std::string bell = description_.text(TextCapability::bell);
    bells_ += bell.empty() ? description_.text(TextCapability::flashScreen) : bell;
}

}  // namespace merlanto
