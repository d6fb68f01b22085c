// The terminal's input side: reads what the terminal sends, without waiting, or sleeps without
// using the processor until something arrives (input, a signal, a deadline), and turns it into
// keys and pastes for the program, the pointer's state, the terminal's answers and the window's
// size. While the window is too small for the screen, keys, pastes and clicks are not for the
// program.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "console/input_decoder.h"
#include "console/small_window.h"
#include "console/terminal.h"

namespace merlanto {

class InputPump {
  public:
    InputPump(int fd, std::vector<KeyString> keyStrings, WindowSize size);

    // Reads what has arrived, without waiting. When nothing has, the terminal was silent up to
    // now and a held sequence whose time is up is settled. `readable`: the sleep just said the
    // terminal has input, so the first read needs no poll to ask.
    void look(bool readable = false);
    // What ended a sleep: input from the terminal, the other descriptor readable (either, both,
    // or neither for a signal or the time).
    struct Woken {
        bool input = false;
        bool other = false;
    };
    // Sleeps until input is readable, a signal came, `other` (when not -1) is readable or
    // `wakeAt` passed.
    Woken sleepUntilReadable(std::optional<InputTime> wakeAt, int other = -1);
    // When a held sequence must be settled; nothing when none is held.
    std::optional<InputTime> deadline() const { return decoder_.deadline(); }

    bool hasInput() const { return !keys_.empty(); }
    std::optional<KeyInput> takeInput();
    // Forgets the keys read and any sequence held: they were not meant for the program.
    void dropInput();
    // Forgets a sequence held: the terminal was away meanwhile, so its rest is not coming.
    void forgetHeld();

    const MouseReport& mouse() const { return mouse_; }
    bool hungUp() const { return hungUp_; }

    WindowSize size() const { return size_; }
    // The window's new size, when it changed since the last call.
    std::optional<WindowSize> takeNewSize();
    // Looks at the window's size now (after the terminal was away), as a resize would.
    void checkSize();
    // The terminal's answer about "meta sends escape", when one came since the last call.
    std::optional<int> takeMetaAnswer();

  private:
    void takeEvents();
    void hangUp();

    int fd_;
    InputDecoder decoder_;
    std::deque<KeyInput> keys_;  // keys and pastes
    MouseReport mouse_;
    bool hungUp_ = false;
    WindowSize size_;
    WindowSize noted_;  // the size last handed to the decoder
    bool sizeChanged_ = false;
    std::optional<int> metaAnswer_;
};

}  // namespace merlanto
