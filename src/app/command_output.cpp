#include "app/command_output.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app/user_language.h"
#include "base/translation.h"
#include "store/cp437_text.h"

namespace merlanto {

namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

// Every byte, or the errno value of the write that failed.
int writeEverything(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing would loop here for ever, so it counts as a full disk.
        if (written == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

void CommandOutput::line(std::string_view text) {
    pending_ += printableUtf8(text);
    pending_ += '\n';
    if (pending_.size() >= blockSize) finish();
}

void CommandOutput::safeText(std::string_view bytes) {
    pending_ += bytes;
    if (pending_.size() >= blockSize) finish();
}

void CommandOutput::problem(std::string_view text) {
    finish();
    const std::string shown = printableUtf8(text) + "\n";
    // Nothing is left to tell a failure of standard error to.
    [[maybe_unused]] const int failure = writeEverything(STDERR_FILENO, shown);
}

void CommandOutput::finish() {
    // Emptied before the write, so a failed block is dropped and a later problem call does not
    // throw for it again.
    const std::string bytes = std::move(pending_);
    pending_.clear();
    if (const int failure = writeEverything(STDOUT_FILENO, bytes); failure != 0) {
        throw OutputLost{failure};
    }
}

std::string counted(long long count, const char* singular, const char* plural,
                    std::initializer_list<std::string_view> more) {
    const std::string number = localNumber(count);
    std::vector<std::string_view> values{number};
    values.insert(values.end(), more.begin(), more.end());
    // filled() takes its values as a list: at most the count and three more here.
    values.resize(4);
    return filled(trPlural(singular, plural, count), {values[0], values[1], values[2], values[3]});
}

}  // namespace merlanto
