/*
 * Plays a queue of scripted events to the program in place of a real keyboard, mouse and clock.
 * The script methods only append events; pollInput takes them off in order and turns them into a
 * key, a paste, a mouse change, a clock step, an interrupt or a call of the test's own code. Time
 * is simulated: it moves by clock events, sleeps and limited waits that run out, and is added to
 * the start set by setClock. Each poll also keeps the screen presented last, if it is new, and an
 * empty queue ends the run with ScriptEnded.
 */
#include "support/scripted_terminal.h"

#include <poll.h>

#include <ctime>
#include <stdexcept>
#include <utility>

#include "base/cp437.h"
#include "console/paste_collector.h"
#include "console/pc_keys.h"
#include "support/shop_menus.h"

namespace merlanto::test {

namespace {

std::uint8_t scanCodeOf(Key key) {
    switch (key) {
        case Key::Up:
            return scan::up;
        case Key::Down:
            return scan::down;
        case Key::Left:
            return scan::left;
        case Key::Right:
            return scan::right;
        case Key::Home:
            return scan::home;
        case Key::End:
            return scan::end;
        case Key::PageUp:
            return scan::pageUp;
        case Key::PageDown:
            return scan::pageDown;
        case Key::Insert:
            return scan::insert;
        case Key::Delete:
            return scan::del;
        case Key::F11:
            return scan::f11;
        case Key::F12:
            return scan::f12;
        default:
            break;
    }
    // Relies on F1 to F10 standing next to each other in Key: F3 gives 1 + 2 = 3. F11 and F12 have
    // scan codes of their own above.
    if (key >= Key::F1 && key <= Key::F10)
        return scan::function(1 + static_cast<int>(key) - static_cast<int>(Key::F1));
    throw std::invalid_argument("no scan code for this key");
}

}  // namespace

ScriptedTerminal::ScriptedTerminal() {
    // A fixed starting date keeps results independent of the day the tests run.
    setClock(1998, 1, 5);
}

ScriptedTerminal& ScriptedTerminal::push(Event event) {
    events_.push_back(event);
    return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t cp = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        }
        // Each following byte adds six bits. For ñ, bytes C3 B1, the lead leaves 3, and 3 * 64 +
        // 0x31 = 0xF1, its code point. A sequence cut off by the end of the text stops there
        // without reading past it.
        for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += extra + 1;
        const int byte = cp437FromUnicode(cp);
        if (byte < 0) throw std::invalid_argument("typed text outside code page 437");
        // The local variable hides the method of the same name, hence this->.
        this->byte(static_cast<std::uint8_t>(byte));
    }
    return *this;
}

ScriptedTerminal& ScriptedTerminal::line(std::string_view utf8) {
    type(utf8);
    return key(Key::Enter);
}

ScriptedTerminal& ScriptedTerminal::byte(std::uint8_t value) {
    return push({Kind::byte, value});
}

ScriptedTerminal& ScriptedTerminal::key(Key key) {
    switch (key) {
        case Key::Enter:
            return byte(keys::enter);
        case Key::Escape:
            return byte(keys::escape);
        case Key::Backspace:
            return byte(keys::backspace);
        case Key::Tab:
            return byte(keys::tab);
        default:
            break;
    }
    // The other keys take two byte events, the prefix and a scan code, which pollInput joins again
    // in one poll.
    byte(keys::extended);
    return byte(scanCodeOf(key));
}

ScriptedTerminal& ScriptedTerminal::alt(char letter) {
    const int code = scan::altOf(static_cast<char32_t>(letter));
    if (code < 0) throw std::invalid_argument("no Alt scan code for this key");
    byte(keys::extended);
    return byte(static_cast<std::uint8_t>(code));
}

ScriptedTerminal& ScriptedTerminal::paste(std::string_view bytes) {
    // An event holds only numbers, so the text is stored apart and the event carries its index;
    // run does the same with its actions.
    pastes_.emplace_back(bytes);
    return push({Kind::paste, static_cast<int>(pastes_.size() - 1)});
}

ScriptedTerminal& ScriptedTerminal::mouseMove(int column, int row) {
    return push({Kind::move, column, row});
}
ScriptedTerminal& ScriptedTerminal::mousePress() {
    return push({Kind::press});
}
ScriptedTerminal& ScriptedTerminal::mouseRelease() {
    return push({Kind::release});
}
// Three separate events, so the program gets a chance to see the pointer arrive before the button
// goes down, and the button down before it is released.
ScriptedTerminal& ScriptedTerminal::click(int column, int row) {
    mouseMove(column, row);
    mousePress();
    return mouseRelease();
}
ScriptedTerminal& ScriptedTerminal::advanceClock(std::chrono::milliseconds step) {
    return push({Kind::clock, static_cast<int>(step.count())});
}
ScriptedTerminal& ScriptedTerminal::breakKey() {
    return push({Kind::breakKey});
}
ScriptedTerminal& ScriptedTerminal::terminate(int signal) {
    return push({Kind::terminate, signal});
}
ScriptedTerminal& ScriptedTerminal::run(std::function<void()> action) {
    actions_.push_back(std::move(action));
    return push({Kind::action, static_cast<int>(actions_.size() - 1)});
}

ScriptedTerminal& ScriptedTerminal::choose(std::string_view menu, std::string_view item) {
    const MenuChoice choice = menuChoice(menu, item);
    alt(choice.shown().altLetter);
    // The sign gives the direction and only one of the loops runs: 2 presses Down twice, -1
    // presses Up once, 0 goes straight to Enter.
    const int steps = choice.steps();
    for (int i = 0; i < steps; ++i)
        key(Key::Down);
    for (int i = 0; i > steps; --i)
        key(Key::Up);
    return key(Key::Enter);
}

void ScriptedTerminal::setClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm here and gmtime_r in localTime both work in UTC, so the machine's time zone cannot
    // shift the scripted time.
    clockSeconds_ = static_cast<long long>(timegm(&tm));
    elapsed_ = std::chrono::milliseconds{0};
}

// The window and the cursor may change without any cell: the whole screen is kept each time.
void ScriptedTerminal::present(const Screen& screen) {
    presented_ = screen;
    presentedVersion_ = screen.version();
}

ChildOutcome ScriptedTerminal::runChild(const std::vector<std::string>& programs) {
    childRequests_.push_back(ChildRequest{programs, presented_});
    // Without a prepared outcome, started is set to 0 if the list names a program and keeps its
    // default if the list is empty.
    if (childOutcome_) return *childOutcome_;
    ChildOutcome started;
    if (!programs.empty()) started.started = 0;
    return started;
}

// The time limit is ignored and polling itself takes no simulated time. A poll uses up one event,
// or two for an extended key, and returns nullopt when that gave no key or paste.
std::optional<KeyInput> ScriptedTerminal::pollInput(std::chrono::milliseconds) {
    // Polling repeatedly on an unchanged screen adds one snapshot, not many. This comes before the
    // check for an empty queue so that the final screen is kept too.
    if (presentedVersion_ != snapshotVersion_) {
        snapshots_.push_back(presented_);
        snapshotVersion_ = presentedVersion_;
    }
    if (events_.empty()) throw ScriptEnded{};
    // Copied and removed before it is handled, so an action that queues further events does not
    // meet its own event again.
    const Event event = events_.front();
    events_.pop_front();
    switch (event.kind) {
        case Kind::byte:
            if (event.a != keys::extended) return ordinaryKey(static_cast<std::uint8_t>(event.a));
            if (!events_.empty() && events_.front().kind == Kind::byte) {
                const Event scanCode = events_.front();
                events_.pop_front();
                return extendedKey(static_cast<std::uint8_t>(scanCode.a));
            }
            break;
        case Kind::paste:
            return Paste{pastedText(pastes_[static_cast<std::size_t>(event.a)])};
        case Kind::move:
        case Kind::press:
        case Kind::release:
            applyMouseStep(event);
            break;
        case Kind::clock:
            elapsed_ += std::chrono::milliseconds(event.a);
            break;
        case Kind::breakKey:
            interrupt_.breakKey = true;
            break;
        case Kind::terminate:
            interrupt_.terminateSignal = event.a;
            break;
        case Kind::action:
            actions_[static_cast<std::size_t>(event.a)]();
            break;
    }
    return std::nullopt;
}

CalendarTime ScriptedTerminal::localTime() {
    // Part seconds are dropped: 1500 ms elapsed moves the clock by one second.
    const std::time_t now = static_cast<std::time_t>(
        clockSeconds_ + std::chrono::duration_cast<std::chrono::seconds>(elapsed_).count());
    std::tm tm{};
    gmtime_r(&now, &tm);
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                        tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

bool ScriptedTerminal::waitForReadable(int descriptor, std::chrono::milliseconds maxWait) {
    if (interrupt_.breakKey || interrupt_.terminateSignal != 0) return false;
    const bool limited = maxWait != untilInput;
    constexpr int kLongestOutsideWait = 10'000;  // ms
    pollfd watched{descriptor, POLLIN, 0};
    // A limited wait only looks whether input is there already and otherwise adds the whole wait
    // to the simulated time. An unlimited one really waits, since another process needs real time
    // to answer, and throws after ten seconds instead of hanging the test.
    if (::poll(&watched, 1, limited ? 0 : kLongestOutsideWait) > 0) return true;
    if (!limited) {
        throw std::runtime_error(
            "the program waited ten seconds for something outside it that never came");
    }
    elapsed_ += maxWait;
    waitedOutside_ += maxWait;
    return false;
}

void ScriptedTerminal::sleepFor(std::chrono::milliseconds duration) {
    elapsed_ += duration;
    slept_ += duration;
    // The pointer moves while the program sleeps: one pending mouse step happens now.
    if (!events_.empty() && isMouseStep(events_.front().kind)) {
        applyMouseStep(events_.front());
        events_.pop_front();
    }
}

bool ScriptedTerminal::isMouseStep(Kind kind) {
    return kind == Kind::move || kind == Kind::press || kind == Kind::release;
}

void ScriptedTerminal::applyMouseStep(const Event& event) {
    switch (event.kind) {
        case Kind::move:
            mouse_.column = event.a;
            mouse_.row = event.b;
            break;
        case Kind::press:
            mouse_.leftDown = true;
            ++mouse_.presses;
            // The place of the press is kept apart because the pointer may move on before the
            // program looks. After click(10, 5) it stays at 10, 5, with presses up by one and
            // serial by three.
            mouse_.pressColumn = mouse_.column;
            mouse_.pressRow = mouse_.row;
            break;
        case Kind::release:
            mouse_.leftDown = false;
            break;
        default:
            return;
    }
    ++mouse_.serial;
}

}  // namespace merlanto::test
