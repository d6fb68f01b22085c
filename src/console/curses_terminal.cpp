#include "console/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/cp437.h"
#include "console/child_process.h"
#include "console/pc_keys.h"
#include "console/signals.h"

namespace merlanto {

namespace {

// Modes ncurses does not manage: mouse reports for presses, releases and motion while a button
// is held, in the SGR form where the terminal has it (the reports are parsed here, so every one
// carries its button), and Alt sending Esc and the letter rather than an 8-bit character.
constexpr std::string_view kMouseOn = "\033[?1002h\033[?1006h";
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1002l";
constexpr std::string_view kMetaSendsEscapeOn = "\033[?1036h";
constexpr std::string_view kMetaSendsEscapeOff = "\033[?1036l";
// Asks an xterm how "meta sends escape" stands, so that it can be left as the user had it.
constexpr std::string_view kAskMetaSendsEscape = "\033[?1036$p";
constexpr int kMetaSendsEscapeMode = 1036;

// PC colour numbers are blue-green-red from bit 0; ANSI numbers red-green-blue.
constexpr short ansiColour(int pc) {
    return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8));
}

// A string capability of the terminal description, or empty.
std::string_view capability(const char* name) {
    const char* value = tigetstr(name);
    // (char*)-1 is how the library says the name is not a string capability.
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
    return value;
}

// The key strings of the terminal description, as the PC keys they stand for.
std::vector<KeyString> terminalKeyStrings() {
    struct Named {
        const char* name;
        PcKey key;
    };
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
        const std::string_view bytes = capability(key.name);
        if (!bytes.empty()) strings.push_back(KeyString{std::string(bytes), key.key});
    }
    return strings;
}

// Writes straight to the terminal, past ncurses' buffer, so the modes change at once.
void writeToTerminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Plain letters for the accented ones, for a terminal that shows ASCII only.
char plainLetter(char32_t glyph) {
    static constexpr std::u32string_view from = U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥ƒáíóúñÑªº¿¡«»";
    static constexpr std::string_view to = "CueaaaaceeeiiiAAEaAooouuyOUcLYfaiounNao?!<>";
    static_assert(from.size() == to.size());
    const auto at = from.find(glyph);
    return at == std::u32string_view::npos ? '?' : to[at];
}

// Glyphs for a terminal without Unicode: the line-drawing set where it has the shape, the
// Latin-1 letter where the terminal's character set has one, else plain ASCII.
chtype fallbackGlyph(std::uint8_t byte, bool latin1) {
    if (byte >= 32 && byte < 127) return byte;
    switch (byte) {
        case 176:
        case 177:
        case 178:
            return ACS_CKBOARD;
        case 219:
        case 220:
        case 221:
        case 222:
        case 223:
        case 254:
            return ACS_BLOCK;
        case 179:
        case 186:
            return ACS_VLINE;
        case 196:
        case 205:
            return ACS_HLINE;
        case 201:
        case 218:
        case 213:
        case 214:
            return ACS_ULCORNER;
        case 187:
        case 191:
        case 183:
        case 184:
            return ACS_URCORNER;
        case 200:
        case 192:
        case 211:
        case 212:
            return ACS_LLCORNER;
        case 188:
        case 217:
        case 189:
        case 190:
            return ACS_LRCORNER;
        case 180:
        case 181:
        case 182:
        case 185:
            return ACS_RTEE;
        case 195:
        case 198:
        case 199:
        case 204:
            return ACS_LTEE;
        case 193:
        case 202:
        case 207:
        case 208:
            return ACS_BTEE;
        case 194:
        case 203:
        case 209:
        case 210:
            return ACS_TTEE;
        case 197:
        case 206:
        case 215:
        case 216:
            return ACS_PLUS;
        case 249:
        case 250:
        case 7:
            return ACS_BULLET;
        case 248:
            return ACS_DEGREE;
        case 241:
            return ACS_PLMINUS;
        case 0:
        case 255:
            return ' ';
        default:
            break;
    }
    const char32_t glyph = cp437Glyphs[byte];
    if (latin1 && glyph >= 160 && glyph < 256) return static_cast<chtype>(glyph);
    return static_cast<unsigned char>(plainLetter(glyph));
}

// Whether the terminal speaks xterm mouse reports: its description names a mouse introducer,
// or it is of a family known to report.
bool terminalReportsMouse() {
    if (!capability("kmous").empty()) return true;
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const std::string_view name = term;
    for (std::string_view family :
         {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot"}) {
        if (name.starts_with(family)) return true;
    }
    return false;
}

// An empty cell (byte 0) shows as a blank, straight from the table.
static_assert(cp437Glyphs[0] == U' ');

}  // namespace

// How PC attributes become terminal colours, decided once from what the terminal offers.
struct CursesTerminal::Palette {
    enum class Kind { sixteen, eight, none } kind = Kind::none;

    void start() {
        if (!has_colors() || start_color() == ERR) return;
        if (COLORS >= 16 && COLOR_PAIRS >= 128) {
            kind = Kind::sixteen;
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            kind = Kind::eight;
        } else {
            return;
        }
        // Pair 0 is light grey on black, so a foreground index is taken "xor 7".
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        const int foregrounds = kind == Kind::sixteen ? 16 : 8;
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < foregrounds; ++foreground) {
                const int pair = pairNumber(foreground, background);
                if (pair != 0)
                    init_pair(static_cast<short>(pair), ansiColour(foreground),
                              ansiColour(background));
            }
        }
    }

    int pairNumber(int foreground, int background) const {
        const int foregrounds = kind == Kind::sixteen ? 16 : 8;
        const int index = kind == Kind::sixteen ? foreground : (foreground & 7);
        return background * foregrounds + (index ^ 7);
    }

    // Attributes and colour pair of one PC attribute byte.
    void resolve(std::uint8_t attribute, attr_t& attributes, short& pair) const {
        const int foreground = attribute & 0x0F;
        const int background = (attribute >> 4) & 0x07;
        attributes = (attribute & 0x80) ? A_BLINK : A_NORMAL;
        pair = 0;
        switch (kind) {
            case Kind::sixteen:
                pair = static_cast<short>(pairNumber(foreground, background));
                break;
            case Kind::eight:
                pair = static_cast<short>(pairNumber(foreground, background));
                if (foreground & 8) attributes |= A_BOLD;
                break;
            case Kind::none:
                if (background != 0) attributes |= A_REVERSE;
                if (foreground & 8) attributes |= A_BOLD;
                break;
        }
    }
};

CursesTerminal::CursesTerminal() : palette_(std::make_unique<Palette>()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error("hace falta un terminal");
    }
    std::setlocale(LC_ALL, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    unicode_ = codeset == "UTF-8";
    latin1_ = codeset == "ISO-8859-1" || codeset == "ISO-8859-15";
    tcgetattr(STDIN_FILENO, &normalModes_);
    // Our handlers first, so ncurses leaves SIGINT, SIGTERM and SIGWINCH to us.
    signals::install();
    // newterm, unlike initscr, returns when the terminal type is unknown instead of exiting.
    const char* term = std::getenv("TERM");
    const std::string termName = term ? term : "";
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        throw std::runtime_error("no se conoce el terminal \"" + termName + "\" (variable TERM)");
    }
    set_term(screen_);
    if (capability("cup").empty()) {  // TERM=dumb, say: the screen cannot be drawn there
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        throw std::runtime_error("el terminal \"" + termName +
                                 "\" no puede situar el cursor (variable TERM)");
    }
    active_ = true;
    palette_->start();
    decoder_ = InputDecoder(terminalKeyStrings());
    mouseButtons_ = terminalReportsMouse() ? 3 : 0;
    askMetaMode_ = mouseButtons_ > 0 && termName.starts_with("xterm");
    if (askMetaMode_) writeToTerminal(kAskMetaSendsEscape);
    enterProgramModes();
}

CursesTerminal::~CursesTerminal() {
    restore();
}

void CursesTerminal::enterProgramModes() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);  // the cursor keys then send what the description names
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // Input is read here, not by ncurses: it must not cut a screen update short for it.
    typeahead(-1);
    if (mouseButtons_ > 0) {
        std::string modes(kMetaSendsEscapeOn);
        modes += kMouseOn;
        writeToTerminal(modes);
    }
    armCrashRestore();
}

// The modes the program set, put back as they were: "meta sends escape" as the terminal said the
// user had it (off when it did not say).
std::string CursesTerminal::programModesOff() const {
    if (mouseButtons_ == 0) return {};
    std::string modes(kMouseOff);
    const bool metaWasOn = userMetaMode_ == 1 || userMetaMode_ == 3;
    modes += metaWasOn ? kMetaSendsEscapeOn : kMetaSendsEscapeOff;
    return modes;
}

void CursesTerminal::leaveProgramModes() {
    writeToTerminal(programModesOff());
}

// What a crash leaves: the program's modes off, the keypad, colours and cursor normal, the
// normal screen back, and the terminal's modes as they were before the program.
void CursesTerminal::armCrashRestore() {
    std::string bytes = programModesOff();
    for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"})
        bytes += capability(name);
    signals::armCrashRestore(STDOUT_FILENO, bytes, normalModes_);
}

void CursesTerminal::restore() {
    if (!active_) return;
    active_ = false;
    signals::disarmCrashRestore();
    leaveProgramModes();
    flushinp();
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
}

bool CursesTerminal::terminalTooSmall() const {
    return LINES < Screen::rows || COLS < Screen::columns;
}

void CursesTerminal::drawTooSmallNotice() {
    erase();
    const char* lines[] = {"La ventana es demasiado", "pequena: Merlanto necesita",
                           "80 columnas y 25 filas."};
    for (int i = 0; i < 3; ++i)
        mvaddnstr(i, 0, lines[i], COLS);
}

void CursesTerminal::drawCell(int column, int row, const Cell& cell) {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    palette_->resolve(cell.attribute, attributes, pair);
    if (unicode_) {
        const wchar_t text[2] = {static_cast<wchar_t>(cp437Glyphs[cell.character]), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attributes, pair, nullptr);
        // The bottom-right cell reports an error because the cursor cannot move past it, yet the
        // cell is written.
        mvadd_wch(row - 1, column - 1, &cc);
    } else {
        mvaddch(row - 1, column - 1,
                fallbackGlyph(cell.character, latin1_) | attributes | COLOR_PAIR(pair));
    }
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

// Shows the screen the program last presented, or the notice while the window is too small.
void CursesTerminal::paint() {
    if (!active_ || !haveLatest_) return;
    if (terminalTooSmall()) {
        if (!noticeShown_) {
            drawTooSmallNotice();
            refresh();
            noticeShown_ = true;
        }
        fullRepaint_ = true;
        return;
    }
    noticeShown_ = false;
    // Nothing shown yet means a full repaint is due: fullRepaint_ starts set.
    const bool changed = fullRepaint_ || latest_.version() != shown_.version();
    if (changed) {
        if (fullRepaint_) clearok(curscr, TRUE);
        for (int row = 1; row <= Screen::rows; ++row) {
            for (int column = 1; column <= Screen::columns; ++column) {
                const Cell& cell = latest_.cell(column, row);
                if (fullRepaint_ || !(cell == shown_.cell(column, row))) {
                    drawCell(column, row, cell);
                }
            }
        }
        shown_ = latest_;
        haveShown_ = true;
        fullRepaint_ = false;
    }
    const int cursorRow = latest_.cursorScreenRow() - 1;
    const int cursorColumn = latest_.cursorScreenColumn() - 1;
    int y = 0;
    int x = 0;
    getyx(stdscr, y, x);
    if (changed || y != cursorRow || x != cursorColumn) {
        move(cursorRow, cursorColumn);
        refresh();
    }
}

std::optional<std::uint8_t> CursesTerminal::pollByte(std::chrono::milliseconds maxWait) {
    if (keys_.empty() && active_) waitForInput(maxWait);
    if (keys_.empty()) return std::nullopt;
    const std::uint8_t byte = keys_.front();
    keys_.pop_front();
    return byte;
}

// Sleeps in the terminal until there is something for the program: a key, a change of the
// pointer, an interrupt, or the end of `maxWait`. A resize is repainted meanwhile, and a held
// sequence settled when its time is up.
void CursesTerminal::waitForInput(std::chrono::milliseconds maxWait) {
    const bool limited = maxWait != untilInput;
    const InputTime until = limited ? InputClock::now() + maxWait : InputTime::max();
    const std::uint64_t serial = mouse_.serial;
    bool inputReadable = false;
    for (;;) {
        lookAtInput(inputReadable);
        const Interrupt interrupt = pendingInterrupt();
        if (!keys_.empty() || mouse_.serial != serial || interrupt.breakKey ||
            interrupt.terminateSignal != 0 || hungUp_) {
            return;
        }
        if (limited && InputClock::now() >= until) return;
        std::optional<InputTime> wakeAt;
        if (limited) wakeAt = until;
        const auto deadline = decoder_.deadline();
        if (deadline && (!wakeAt || *deadline < *wakeAt)) wakeAt = deadline;
        inputReadable = sleepUntilReadable(wakeAt);
    }
}

// Reads what has arrived, without waiting. When nothing has, the terminal was silent up to now
// and a held sequence whose time is up is settled. `readable`: the sleep just said the terminal
// has input, so the first read needs no poll to ask.
void CursesTerminal::lookAtInput(bool readable) {
    if (hungUp_ || !active_) return;
    constexpr int kMostReadsAtOnce = 16;
    std::uint8_t buffer[4096];
    for (int reads = 0; reads < kMostReadsAtOnce; ++reads) {
        if (!readable) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&input, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                decoder_.settle(InputClock::now());
                break;
            }
            if (ready < 0 || (input.revents & POLLIN) == 0) {
                hangUp();
                break;
            }
        }
        readable = false;
        const InputTime now = InputClock::now();
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0) {
            decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(count)),
                          now);
            continue;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        hangUp();  // end of file or an error: the terminal went away
        break;
    }
    if (signals::takeResize()) {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            decoder_.noteResize(size.ws_row, size.ws_col);
    }
    takeEvents();
}

// Sleeps until input is readable, a signal came or `wakeAt` passed; says whether the terminal
// has input. The wake pipe is emptied only when a signal wrote to it: one that lands before the
// sleep leaves it readable, so the sleep ends at once and the signal is looked at.
bool CursesTerminal::sleepUntilReadable(std::optional<InputTime> wakeAt) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signals::wakeDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    timespec timeout{};
    timespec* limit = nullptr;
    if (wakeAt) {
        const auto left = std::max(InputClock::duration::zero(), *wakeAt - InputClock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        timeout.tv_sec = static_cast<time_t>(seconds.count());
        timeout.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
        limit = &timeout;
    }
    // A signal (EINTR) ends the sleep like input does; its handler wrote to the wake pipe.
    const int ready = ppoll(watched, count, limit, nullptr);
    if ((ready < 0 && errno == EINTR) || (watched[1].revents & POLLIN) != 0) signals::drainWake();
    return ready > 0 && (watched[0].revents & POLLIN) != 0;
}

// A terminal that went away without a hang-up signal ends the program as a hang-up does.
void CursesTerminal::hangUp() {
    hungUp_ = true;
    signals::requestTerminate(SIGHUP);
}

// Keys for the program, reports to the pointer, answers and resizes acted on. While the window
// is too small to show the screen, keys and clicks are not for the program.
void CursesTerminal::takeEvents() {
    while (const auto event = decoder_.next()) {
        if (const auto* key = std::get_if<PcKey>(&*event)) {
            if (terminalTooSmall()) continue;
            keys_.push_back(key->byte);
            if (key->extended()) keys_.push_back(key->scanCode);
        } else if (const auto* report = std::get_if<MouseButtonReport>(&*event)) {
            if (!terminalTooSmall()) applyMouseReport(mouse_, *report);
        } else if (std::holds_alternative<BreakKey>(*event)) {
            signals::requestBreak();
        } else if (const auto* mode = std::get_if<ModeReport>(&*event)) {
            if (mode->mode == kMetaSendsEscapeMode && askMetaMode_) {
                userMetaMode_ = mode->state;
                armCrashRestore();
            }
        } else if (const auto* size = std::get_if<Resize>(&*event)) {
            applyResize(*size);
        }
    }
}

void CursesTerminal::applyResize(const Resize& size) {
    resizeterm(size.rows, size.columns);
    fullRepaint_ = true;
    noticeShown_ = false;
    paint();
}

// Reads what has already arrived; keys are kept for pollByte.
void CursesTerminal::takePendingInput() {
    lookAtInput();
}

Interrupt CursesTerminal::pendingInterrupt() {
    return Interrupt{signals::breakRequested(), signals::terminateSignal()};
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
    beep();
}

ChildOutcome CursesTerminal::runChild(const std::vector<std::string>& programs) {
    if (!active_) return runFirstChild(programs, -1);
    handOver();
    // Taken back on every way out, so the program never goes on with the terminal in the
    // child's modes.
    struct TakenBack {
        CursesTerminal& terminal;
        ~TakenBack() { terminal.takeBack(); }
    } takenBack{*this};
    return runFirstChild(programs, STDIN_FILENO);
}

void CursesTerminal::handOver() {
    int cursorRow = 0;
    int cursorColumn = 0;
    getyx(stdscr, cursorRow, cursorColumn);
    def_prog_mode();
    leaveProgramModes();
    // What is already on its way (the release of the click that chose the shell, say) is the
    // program's, not the child's: read it now, so it is not typed into the child.
    lookAtInput();
    keys_.clear();
    signals::disarmCrashRestore();
    endwin();
    showTextForChild(cursorRow, cursorColumn);
}

// Leaving the program's modes leaves the cursor on the bottom row, and swaps a terminal with an
// alternate screen back to its normal one, where the program's screen is not seen. So the
// screen is cleared and the text above the cursor written again, on every terminal: the child
// starts under what the program wrote for its user ("Teclee EXIT para volver").
void CursesTerminal::showTextForChild(int cursorRow, int cursorColumn) {
    const std::string_view clearScreen = capability("clear");
    if (!haveShown_ || clearScreen.empty()) return;
    putp(std::string(clearScreen).c_str());
    std::string text;
    for (int row = 1; row <= cursorRow + 1 && row <= Screen::rows; ++row) {
        const int last = row == cursorRow + 1 ? cursorColumn : Screen::columns;
        std::string line;
        std::mbstate_t state{};
        for (int column = 1; column <= last; ++column) {
            const std::uint8_t byte = shown_.cell(column, row).character;
            const auto glyph = static_cast<wchar_t>(cp437Glyphs[byte]);
            char encoded[MB_LEN_MAX];
            const std::size_t length = std::wcrtomb(encoded, glyph, &state);
            if (length == static_cast<std::size_t>(-1)) {
                line += ' ';
                state = std::mbstate_t{};
            } else {
                line.append(encoded, length);
            }
        }
        if (row <= cursorRow) {
            line.erase(line.find_last_not_of(' ') + 1);
            line += "\r\n";
        }
        text += line;
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void CursesTerminal::takeBack() {
    reset_prog_mode();
    enterProgramModes();
    // A child may leave the cursor hidden; the program always shows it. ncurses does not know
    // of the change, so it is told directly.
    writeToTerminal(capability("cnorm"));
    fullRepaint_ = true;
    clearok(curscr, TRUE);
    flushinp();
    keys_.clear();
    decoder_.forgetHeld();
}

}  // namespace merlanto
