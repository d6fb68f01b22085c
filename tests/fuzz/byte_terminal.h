// A terminal for the fuzz targets: the fuzzer's bytes are the keys, in order, a 0 and the byte
// after it one extended key; when they run out the run ends with InputEnded. Nothing is shown and
// no time passes; the screen last presented can be looked at.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace merlanto::fuzz {

struct InputEnded {};

class ByteTerminal : public Terminal {
  public:
    explicit ByteTerminal(std::span<const std::uint8_t> keys) : keys_(keys) {}

    void present(const Screen& screen) override { presented_ = &screen; }
    std::optional<KeyInput> pollInput(std::chrono::milliseconds) override {
        const std::uint8_t byte = nextByte();
        if (byte == keys::extended) return extendedKey(nextByte());
        return ordinaryKey(byte);
    }
    void takePendingInput() override {}
    // Only another process makes it readable: no time passes here, so the wait lasts until then.
    bool waitForReadable(int descriptor, std::chrono::milliseconds) override {
        pollfd watched{descriptor, POLLIN, 0};
        return ::poll(&watched, 1, -1) > 0;
    }
    MouseReport mouse() override { return {}; }
    int mouseButtons() override { return 0; }
    Interrupt pendingInterrupt() override { return {}; }
    CalendarTime localTime() override { return {1998, 1, 5, 1, 12, 0, 0}; }
    void sleepFor(std::chrono::milliseconds) override {}
    void bell() override {}
    // No child is ever started: the fuzzer's keys must not reach a real shell.
    ChildOutcome runChild(const std::vector<std::string>&) override { return {}; }

    // The console's own screen, once it has presented it.
    const Screen* presented() const { return presented_; }

  private:
    std::uint8_t nextByte() {
        if (next_ >= keys_.size()) throw InputEnded{};
        return keys_[next_++];
    }

    std::span<const std::uint8_t> keys_;
    std::size_t next_ = 0;
    const Screen* presented_ = nullptr;
};

}  // namespace merlanto::fuzz
