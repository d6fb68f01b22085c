#include "console/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/cp437.h"
#include "console/pc_keys.h"

namespace merlanto {

namespace {

// Set by the signal handlers, read at the next key read or screen write.
volatile std::sig_atomic_t breakSignal = 0;
volatile std::sig_atomic_t terminateSignal = 0;

extern "C" void onBreakSignal(int) {
    breakSignal = 1;
}
extern "C" void onTerminateSignal(int signal) {
    terminateSignal = signal;
}

void installSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onBreakSignal;
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = onTerminateSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGQUIT, &action, nullptr);
}

// Modes ncurses does not manage: Alt sends Esc and the letter (not an 8-bit character), and
// mouse reports for presses, releases and motion while a button is held, in the SGR form where
// the terminal has it. The reports are parsed here, so every one carries its button.
constexpr const char* kModesOn = "\033[?1036h\033[?1002h\033[?1006h";
constexpr const char* kModesOff = "\033[?1006l\033[?1002l\033[?1036l";

// PC colour numbers are blue-green-red from bit 0; ANSI numbers red-green-blue.
constexpr short ansiColour(int pc) {
    return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8));
}

// PC scan codes of the terminal's function keys.
int scanCodeOfKey(unsigned key) {
    switch (key) {
        case KEY_UP:
            return scan::up;
        case KEY_DOWN:
            return scan::down;
        case KEY_LEFT:
            return scan::left;
        case KEY_RIGHT:
            return scan::right;
        case KEY_HOME:
        case KEY_A1:
            return scan::home;
        case KEY_END:
        case KEY_C1:
            return scan::end;
        case KEY_PPAGE:
        case KEY_A3:
            return scan::pageUp;
        case KEY_NPAGE:
        case KEY_C3:
            return scan::pageDown;
        case KEY_B2:
            return scan::keypadCentre;
        case KEY_IC:
            return scan::insert;
        case KEY_DC:
            return scan::del;
        case KEY_BTAB:
            return scan::shiftTab;
        case KEY_F(11):
            return scan::f11;
        case KEY_F(12):
            return scan::f12;
        default:
            break;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10))
        return scan::function(1 + static_cast<int>(key - KEY_F(1)));
    return -1;
}

// PC scan code of a key sequence by the xterm and VT220 conventions: the final letter of a
// cursor key, or the number before "~"; -1 for a sequence that is no PC key.
int scanCodeOfSequence(int number, int final) {
    switch (final) {
        case 'A':
            return scan::up;
        case 'B':
            return scan::down;
        case 'C':
            return scan::right;
        case 'D':
            return scan::left;
        case 'H':
            return scan::home;
        case 'F':
            return scan::end;
        case 'Z':
            return scan::shiftTab;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return scan::function(1 + (final - 'P'));
        case '~':
            break;
        default:
            return -1;
    }
    switch (number) {
        case 1:
        case 7:
            return scan::home;
        case 2:
            return scan::insert;
        case 3:
            return scan::del;
        case 4:
        case 8:
            return scan::end;
        case 5:
            return scan::pageUp;
        case 6:
            return scan::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return scan::function(1 + (number - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return scan::function(6 + (number - 17));
        case 23:
            return scan::f11;
        case 24:
            return scan::f12;
        default:
            return -1;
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
            return ACS_BLOCK;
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
    const char* introducer = tigetstr("kmous");
    if (introducer != nullptr && introducer != reinterpret_cast<char*>(-1) && *introducer != 0) {
        return true;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const std::string_view name = term;
    for (std::string_view family :
         {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot"}) {
        if (name.starts_with(family)) return true;
    }
    return false;
}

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
    // Our handlers first, so ncurses leaves SIGINT and SIGTERM to us.
    installSignalHandlers();
    // newterm, unlike initscr, returns when the terminal type is unknown instead of exiting.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("no se conoce el terminal \"") + (term ? term : "") +
                                 "\" (variable TERM)");
    }
    set_term(screen_);
    active_ = true;
    palette_->start();
    enterProgramModes();
}

CursesTerminal::~CursesTerminal() {
    restore();
}

void CursesTerminal::enterProgramModes() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    mouseButtons_ = terminalReportsMouse() ? 3 : 0;
    if (mouseButtons_ > 0) putp(kModesOn);
    fflush(stdout);
}

void CursesTerminal::leaveProgramModes() {
    if (mouseButtons_ > 0) putp(kModesOff);
    fflush(stdout);
}

void CursesTerminal::restore() {
    if (!active_) return;
    active_ = false;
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
        const char32_t glyph = cell.character == 0 ? U' ' : cp437Glyphs[cell.character];
        const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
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
    if (terminalTooSmall()) {
        drawTooSmallNotice();
        refresh();
        fullRepaint_ = true;
        return;
    }
    const bool changed = !haveShown_ || fullRepaint_ || screen.version() != shown_.version();
    if (changed) {
        if (fullRepaint_) clearok(curscr, TRUE);
        for (int row = 1; row <= Screen::rows; ++row) {
            for (int column = 1; column <= Screen::columns; ++column) {
                const Cell& cell = screen.cell(column, row);
                if (fullRepaint_ || !haveShown_ || !(cell == shown_.cell(column, row))) {
                    drawCell(column, row, cell);
                }
            }
        }
        shown_ = screen;
        haveShown_ = true;
        fullRepaint_ = false;
    }
    const int cursorRow = screen.cursorScreenRow() - 1;
    const int cursorColumn = screen.cursorScreenColumn() - 1;
    int y = 0;
    int x = 0;
    getyx(stdscr, y, x);
    if (changed || y != cursorRow || x != cursorColumn) {
        move(cursorRow, cursorColumn);
        refresh();
    }
}

void CursesTerminal::decodeCharacter(unsigned codePoint) {
    switch (codePoint) {
        case keys::ctrlC:
            breakSignal = 1;
            return;
        case 10:
        case 13:
            keys_.push_back(13);
            return;
        case 127:
        case 8:
            keys_.push_back(8);
            return;
        default:
            break;
    }
    const int byte = unicode_ ? cp437FromUnicode(codePoint)
                              : (codePoint < 256 ? cp437FromUnicode(codePoint) : -1);
    if (byte >= 0) keys_.push_back(static_cast<std::uint8_t>(byte));
}

// One input event within `waitMs`: OK with a character, KEY_CODE_YES with a key code, or ERR.
// Outside UTF-8 the terminal sends single bytes, taken as Latin-1 letters.
int CursesTerminal::readInput(int waitMs, unsigned& key) {
    timeout(waitMs);
    if (unicode_) {
        wint_t c = 0;
        const int status = get_wch(&c);
        key = static_cast<unsigned>(c);
        return status;
    }
    const int c = getch();
    if (c == ERR) return ERR;
    key = static_cast<unsigned>(c);
    return c >= KEY_MIN ? KEY_CODE_YES : OK;
}

// The next byte of a report or key sequence already on its way, or -1.
int CursesTerminal::nextPendingByte() {
    unsigned c = 0;
    const int status = readInput(0, c);
    if (status == OK) return static_cast<int>(c);
    if (status == KEY_CODE_YES) ungetch(static_cast<int>(c));  // a key of its own: read it next
    return -1;
}

void CursesTerminal::applyMouseReport(int button, int column, int row, bool release) {
    if ((button & 64) != 0) return;  // wheel
    mouse_.column = column;
    mouse_.row = row;
    const bool motion = (button & 32) != 0;
    const int which = button & 3;
    if (release || which == 3) {
        if (which == 0 || which == 3) mouse_.leftDown = false;
    } else if (!motion && which == 0) {
        mouse_.leftDown = true;
        ++mouse_.presses;
        mouse_.pressColumn = column;
        mouse_.pressRow = row;
    }
    ++mouse_.serial;
}

// "b;x;yM" or "b;x;ym" after the introducer "\e[<"; coordinates count from 1.
void CursesTerminal::decodeSgrMouse(int first) {
    int numbers[3] = {0, 0, 0};
    int index = 0;
    for (int c = first; c >= 0; c = nextPendingByte()) {
        if (c >= '0' && c <= '9') {
            numbers[index] = numbers[index] * 10 + (c - '0');
            if (numbers[index] > 100000) return;
        } else if (c == ';' && index < 2) {
            ++index;
        } else if ((c == 'M' || c == 'm') && index == 2) {
            applyMouseReport(numbers[0], numbers[1] - 1, numbers[2] - 1, c == 'm');
            return;
        } else {
            return;  // not a report: dropped
        }
    }
}

// Three bytes after the introducer "\e[M": button, column and row, each plus 32.
void CursesTerminal::decodeX10Mouse(int first) {
    const int button = first;
    const int column = nextPendingByte();
    const int row = nextPendingByte();
    if (button < 32 || column < 33 || row < 33) return;
    applyMouseReport(button - 32, column - 33, row - 33, false);
}

// After "\e[": a mouse report in either form, or a key sequence the terminal description does
// not know (a terminal inside another often sends its own), read by the common conventions.
void CursesTerminal::decodeControlSequence() {
    const int c = nextPendingByte();
    if (c < 0) {
        keys_.push_back(27);
        keys_.push_back('[');
        return;
    }
    if (c == '<') {
        decodeSgrMouse(nextPendingByte());
        return;
    }
    if (c == 'M') {
        decodeX10Mouse(nextPendingByte());
        return;
    }
    if (c == '[') {  // the Linux console's F1 to F5: "\e[[A" to "\e[[E"
        const int letter = nextPendingByte();
        if (letter >= 'A' && letter <= 'E') pushScanCode(scan::function(1 + (letter - 'A')));
        return;
    }
    int firstNumber = -1;
    int number = -1;
    for (int next = c; next >= 0; next = nextPendingByte()) {
        if (next >= '0' && next <= '9') {
            number = (number < 0 ? 0 : number * 10) + (next - '0');
            if (number > 1000) number = 1000;
        } else if (next == ';') {
            if (firstNumber < 0) firstNumber = number;
            number = -1;
        } else if (next >= 0x40 && next <= 0x7E) {
            if (firstNumber < 0) firstNumber = number;
            pushScanCode(scanCodeOfSequence(firstNumber, next));
            return;
        }
    }
}

// "\eO" and a letter: cursor and function keys in the terminal's application mode.
void CursesTerminal::decodeSingleShift(int letter) {
    switch (letter) {
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            pushScanCode(scan::function(1 + (letter - 'P')));
            return;
        case 'M':
            keys_.push_back(13);
            return;
        default:
            pushScanCode(scanCodeOfSequence(-1, letter));
    }
}

void CursesTerminal::pushScanCode(int scan) {
    if (scan < 0) return;  // a key the PC keyboard has no code for
    keys_.push_back(0);
    keys_.push_back(static_cast<std::uint8_t>(scan));
}

void CursesTerminal::decodeKey(int status, unsigned key) {
    if (status == KEY_CODE_YES) {
        switch (key) {
            case KEY_MOUSE: {
                // The terminal description's mouse introducer: what follows tells the form.
                const int c = nextPendingByte();
                if (c >= '0' && c <= '9') {
                    decodeSgrMouse(c);
                } else if (c == '<') {
                    decodeSgrMouse(nextPendingByte());
                } else if (c >= 0) {
                    decodeX10Mouse(c);
                }
                return;
            }
            case KEY_RESIZE:
                fullRepaint_ = true;
                return;
            case KEY_BACKSPACE:
                keys_.push_back(8);
                return;
            case KEY_ENTER:
                keys_.push_back(13);
                return;
            default:
                break;
        }
        const int scan = scanCodeOfKey(key);
        if (scan >= 0) {
            keys_.push_back(0);
            keys_.push_back(static_cast<std::uint8_t>(scan));
        }
        return;
    }
    if (key != 27) {
        decodeCharacter(key);
        return;
    }
    // Esc alone, the first half of Alt with a letter or digit, or a report or key sequence.
    const int next = nextPendingByte();
    if (next == '[') {
        decodeControlSequence();
        return;
    }
    if (next == 'O') {
        const int letter = nextPendingByte();
        if (letter >= 0) {
            decodeSingleShift(letter);
            return;
        }
    }
    if (next >= 0 && scan::altOf(static_cast<char32_t>(next)) >= 0) {
        keys_.push_back(0);
        keys_.push_back(static_cast<std::uint8_t>(scan::altOf(static_cast<char32_t>(next))));
        return;
    }
    keys_.push_back(27);
    if (next >= 0) decodeKey(OK, static_cast<unsigned>(next));
}

std::optional<std::uint8_t> CursesTerminal::pollByte(std::chrono::milliseconds maxWait) {
    if (keys_.empty() && active_) {
        unsigned key = 0;
        const int status = readInput(static_cast<int>(maxWait.count()), key);
        if (status != ERR) decodeKey(status, key);
        if (fullRepaint_ && haveShown_) {
            Screen again = shown_;
            present(again);
        }
    }
    if (keys_.empty()) return std::nullopt;
    const std::uint8_t byte = keys_.front();
    keys_.pop_front();
    return byte;
}

// Reads what has already arrived (keys are kept for pollByte), at most once a millisecond: the
// menus look at the mouse many times in one poll cycle.
void CursesTerminal::takePendingInput() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::milliseconds(1)) return;
    lastLook_ = now;
    takePendingInputNow();
}

void CursesTerminal::takePendingInputNow() {
    constexpr int kMostAtOnce = 64;
    for (int i = 0; i < kMostAtOnce && active_; ++i) {
        unsigned key = 0;
        const int status = readInput(0, key);
        if (status == ERR) break;
        decodeKey(status, key);
    }
}

Interrupt CursesTerminal::pendingInterrupt() {
    return Interrupt{breakSignal != 0, static_cast<int>(terminateSignal)};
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

void CursesTerminal::suspend() {
    if (!active_) return;
    int cursorRow = 0;
    int cursorColumn = 0;
    getyx(stdscr, cursorRow, cursorColumn);
    def_prog_mode();
    leaveProgramModes();
    // What is already on its way (the release of the click that chose the shell, say) is the
    // program's, not the child's: read it now, so it is not typed into the child.
    takePendingInputNow();
    keys_.clear();
    endwin();
    showTextForChild(cursorRow, cursorColumn);
}

// Leaving the program's modes swaps a terminal with an alternate screen back to its normal one,
// where the program's screen is not seen. The text above the cursor is written there again, so
// the child starts under what the program wrote for its user ("Teclee EXIT para volver").
void CursesTerminal::showTextForChild(int cursorRow, int cursorColumn) {
    const char* swapBack = tigetstr("rmcup");
    const char* clearScreen = tigetstr("clear");
    if (!haveShown_ || swapBack == nullptr || swapBack == reinterpret_cast<char*>(-1) ||
        *swapBack == 0 || clearScreen == nullptr || clearScreen == reinterpret_cast<char*>(-1)) {
        return;
    }
    putp(clearScreen);
    std::string text;
    for (int row = 1; row <= cursorRow + 1 && row <= Screen::rows; ++row) {
        const int last = row == cursorRow + 1 ? cursorColumn : Screen::columns;
        std::string line;
        std::mbstate_t state{};
        for (int column = 1; column <= last; ++column) {
            const std::uint8_t byte = shown_.cell(column, row).character;
            const wchar_t glyph = byte == 0 ? L' ' : static_cast<wchar_t>(cp437Glyphs[byte]);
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

void CursesTerminal::resume() {
    reset_prog_mode();
    enterProgramModes();
    fullRepaint_ = true;
    clearok(curscr, TRUE);
    flushinp();
    keys_.clear();
}

}  // namespace merlanto
