#include "console/input_pump.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include "console/signals.h"

namespace merlanto {

namespace {

constexpr int kMetaSendsEscapeMode = 1036;

}  // namespace

InputPump::InputPump(int fd, std::vector<KeyString> keyStrings, WindowSize size)
    : fd_(fd), decoder_(std::move(keyStrings)), size_(size), noted_(size) {}

void InputPump::look(bool readable) {
    if (hungUp_) return;
    constexpr int kMostReadsAtOnce = 16;
    std::uint8_t buffer[4096];
    for (int reads = 0; reads < kMostReadsAtOnce; ++reads) {
        if (!readable) {
            pollfd input{fd_, POLLIN, 0};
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
        const ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(count)),
                          now);
            continue;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        hangUp();  // end of file or an error: the terminal went away
        break;
    }
    // However many signals came, the size is asked once; an unchanged one is no resize.
    if (signals::takeResize()) checkSize();
    takeEvents();
}

void InputPump::checkSize() {
    const std::optional<WindowSize> now = windowSize(fd_);
    if (now && !(*now == noted_)) {
        noted_ = *now;
        decoder_.noteResize(now->rows, now->columns);
    }
}

// The wake pipe is emptied only when a signal wrote to it: one that lands before the sleep
// leaves it readable, so the sleep ends at once and the signal is looked at.
InputPump::Woken InputPump::sleepUntilReadable(std::optional<InputTime> wakeAt, int other) {
    // A descriptor of -1 is left out by poll.
    pollfd watched[3] = {
        {fd_, POLLIN, 0}, {signals::wakeDescriptor(), POLLIN, 0}, {other, POLLIN, 0}};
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
    const int ready = ppoll(watched, 3, limit, nullptr);
    if ((ready < 0 && errno == EINTR) || (watched[1].revents & POLLIN) != 0) signals::drainWake();
    // A hang-up or an error on the other descriptor ends its wait as readable would: reading it
    // then tells what happened.
    const auto hasNews = [ready](const pollfd& descriptor) {
        return ready > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    };
    return Woken{ready > 0 && (watched[0].revents & POLLIN) != 0, hasNews(watched[2])};
}

std::optional<KeyInput> InputPump::takeInput() {
    if (keys_.empty()) return std::nullopt;
    KeyInput key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void InputPump::dropInput() {
    keys_.clear();
    forgetHeld();
}

void InputPump::forgetHeld() {
    decoder_.forgetHeld();
}

std::optional<WindowSize> InputPump::takeNewSize() {
    if (!sizeChanged_) return std::nullopt;
    sizeChanged_ = false;
    return size_;
}

std::optional<int> InputPump::takeMetaAnswer() {
    return std::exchange(metaAnswer_, std::nullopt);
}

// A terminal that went away without a hang-up signal ends the program as a hang-up does.
void InputPump::hangUp() {
    hungUp_ = true;
    signals::requestTerminate(SIGHUP);
}

// Keys and pastes for the program, reports to the pointer, answers and sizes noted. Each event
// meets the window as it was when the event came.
void InputPump::takeEvents() {
    while (const auto event = decoder_.next()) {
        if (const auto* key = std::get_if<PcKey>(&*event)) {
            if (!tooSmallForTheScreen(size_)) keys_.emplace_back(*key);
        } else if (const auto* paste = std::get_if<Paste>(&*event)) {
            if (!tooSmallForTheScreen(size_)) keys_.emplace_back(*paste);
        } else if (const auto* report = std::get_if<MouseButtonReport>(&*event)) {
            if (!tooSmallForTheScreen(size_)) applyMouseReport(mouse_, *report);
        } else if (std::holds_alternative<BreakKey>(*event)) {
            signals::requestBreak();
        } else if (const auto* mode = std::get_if<ModeReport>(&*event)) {
            if (mode->mode == kMetaSendsEscapeMode) metaAnswer_ = mode->state;
        } else if (const auto* resize = std::get_if<Resize>(&*event)) {
            size_ = WindowSize{resize->rows, resize->columns};
            sizeChanged_ = true;
        }
    }
}

}  // namespace merlanto
