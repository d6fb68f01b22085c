// The mouse as the menus, listings and help screens poll it: pointer cell counted from 0, left
// button state, and the show counter that decides whether the pointer is visible. Without a
// pointing device the left button always reads as up.
#pragma once

#include <cstdint>
#include <optional>

namespace merlanto {

class Terminal;

class Mouse {
  public:
    // The start state: no driver found yet, the pointer hidden.
    explicit Mouse(Terminal& terminal) : terminal_(terminal) {}
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void reset();
    // Starts one poll cycle of the menus and reads the input that has arrived. A press counts
    // for the cycle that first looks at it (as a press where it was made, even when the button
    // went up again before that look); a press that no test of that cycle hit is forgotten here.
    // A button still held presses anew.
    void startPollCycle();
    void show();
    void hide();
    // The pointer as the input read so far left it: at the start of the cycle or in a key test.
    int column();
    int row();
    int leftDown();

    // What the reset learnt of the device, and the show counter (visible at 0).
    std::uint8_t present() const { return present_; }
    std::uint16_t buttons() const { return buttons_; }
    int showCounter() const { return showCounter_; }
    bool pointerVisible() const { return showCounter_ == 0; }

  private:
    static constexpr int kCentreColumn = 40;
    static constexpr int kCentreRow = 12;

    struct PointerCell {
        int column = 0;
        int row = 0;
    };

    struct Pointer {
        int column = 0;
        int row = 0;
        bool leftDown = false;
    };
    Pointer query();

    // Like a mouse driver: the pointer stays where the reset put it until the device reports
    // again.
    Terminal& terminal_;
    std::uint8_t present_ = 0;
    std::uint16_t buttons_ = 0;
    int showCounter_ = -1;
    int column_ = kCentreColumn;
    int row_ = kCentreRow;
    std::uint64_t seenSerial_ = 0;
    std::uint64_t seenPresses_ = 0;
    // The press the current poll cycle has looked at and not yet reported through leftDown:
    // until then it stands where it was made, with the button down.
    std::optional<PointerCell> press_;
};

}  // namespace merlanto
