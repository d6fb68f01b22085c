// Fuzz target: any bytes from the terminal at any times, with well-formed mouse reports split at
// any point among them. The decoder must keep its promises: only whole keys (an ordinary key is
// never the byte 0 that starts an extended one), a mouse report that arrives on a settled line
// gives exactly that report and no key, a paste keeps at most its bound, and what it holds stays
// small and is settled at its deadline.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "console/input_decoder.h"

namespace {

using namespace merlanto;
using std::chrono::milliseconds;

void check(bool condition) {
    if (!condition) std::abort();
}

// Reads the fuzzer's bytes one at a time; 0 once they are used up.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::span<const std::uint8_t> take(std::size_t count) {
        count = std::min(count, size_ - at_);
        const std::span<const std::uint8_t> bytes(data_ + at_, count);
        at_ += count;
        return bytes;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::vector<InputEvent> drain(InputDecoder& decoder) {
    std::vector<InputEvent> events;
    while (auto event = decoder.next()) {
        if (const auto* key = std::get_if<PcKey>(&*event)) check(key->extended() || key->byte != 0);
        if (const auto* report = std::get_if<MouseButtonReport>(&*event))
            check(report->column >= 0 && report->row >= 0);
        if (const auto* paste = std::get_if<Paste>(&*event))
            check(paste->text.size() <= kLongestPaste);
        events.push_back(*event);
    }
    check(decoder.heldBytes() <= kLongestSequence + 1);
    return events;
}

// A report in the SGR or the X10 form, with what it must decode to.
struct Report {
    std::string bytes;
    MouseButtonReport expected;
};

Report makeReport(Input& input) {
    const bool sgr = (input.next() & 1) != 0;
    const int column = input.next();
    const int row = input.next();
    if (sgr) {
        const int button = input.next() & 0x7F;
        const bool release = (input.next() & 1) != 0;
        const std::string bytes = "\033[<" + std::to_string(button) + ";" +
                                  std::to_string(column + 1) + ";" + std::to_string(row + 1) +
                                  (release ? "m" : "M");
        return {bytes, {button, column, row, release}};
    }
    const int button = input.next() % 224;
    const int x10Column = column % 223;
    const int x10Row = row % 223;
    std::string bytes = "\033[M";
    bytes += static_cast<char>(32 + button);
    bytes += static_cast<char>(33 + x10Column);
    bytes += static_cast<char>(33 + x10Row);
    return {bytes, {button, x10Column, x10Row, false}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    InputDecoder decoder({{"\033[G", extendedKey(76)}, {"\033\t", extendedKey(15)}});
    InputTime now{};
    while (!input.done()) {
        switch (input.next() % 4) {
            case 0: {  // bytes read together, then some time passes
                const std::span<const std::uint8_t> bytes = input.take(1 + input.next() % 32);
                decoder.settle(now);
                decoder.feed(bytes, now);
                if (const auto deadline = decoder.deadline()) check(*deadline <= now + kPasteWait);
                now += milliseconds(input.next());
                break;
            }
            case 1: {  // silence, then a look
                now += milliseconds(input.next());
                decoder.settle(now);
                if (const auto deadline = decoder.deadline()) {
                    check(*deadline > now);
                    decoder.settle(*deadline);
                    check(!decoder.deadline() && decoder.heldBytes() == 0);
                }
                break;
            }
            case 2: {  // a report on a settled line, split in two pieces that meet its deadline
                now += milliseconds(200);
                if (const auto deadline = decoder.deadline()) now = std::max(now, *deadline);
                decoder.settle(now);
                drain(decoder);
                check(decoder.heldBytes() == 0);
                const Report report = makeReport(input);
                const std::size_t split = input.next() % (report.bytes.size() + 1);
                // A lone Esc has its own short wait; the rest of a begun sequence the long one.
                const auto longest = split == 1 ? kEscapeWait : kSequenceWait;
                const auto gap = milliseconds(input.next() % longest.count());
                decoder.feed(std::string_view(report.bytes).substr(0, split), now);
                now += gap;
                decoder.settle(now);
                decoder.feed(std::string_view(report.bytes).substr(split), now);
                const std::vector<InputEvent> events = drain(decoder);
                check(events.size() == 1 && events[0] == InputEvent{report.expected});
                break;
            }
            case 3:
                decoder.noteResize(1 + input.next(), 1 + input.next());
                break;
        }
        drain(decoder);
    }
    return 0;
}
