// What a subcommand prints. Every line is made printable on its way out: a text from a file or an
// argument may hold control characters, and they show as their glyphs (as on the counter's
// screen) instead of reaching the terminal as a command. Standard output goes out a block at a
// time; a write of it that fails ends the subcommand with OutputLost.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace merlanto {

// Standard output could not be written: the errno value of the failed write.
struct OutputLost {
    int error = 0;
};

class CommandOutput {
  public:
    CommandOutput() = default;
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    // One line on standard output, made printable; the line end is added.
    void line(std::string_view text);
    // Bytes that are safe to print as they are (JSON the program wrote), on standard output.
    void safeText(std::string_view bytes);
    // One line on standard error, made printable, after what standard output has so far.
    void problem(std::string_view text);
    // Writes what standard output still holds.
    void finish();

  private:
    std::string pending_;
};

// A count in the user's language: the singular or plural pattern (its {1} is the count, as the
// locale writes numbers), as in counted(n, "{1} record", "{1} records"); further values are {2}...
std::string counted(long long count, const char* singular, const char* plural,
                    std::initializer_list<std::string_view> more = {});

}  // namespace merlanto
