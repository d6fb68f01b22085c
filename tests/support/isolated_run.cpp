/*
 * Carries a step's result out of a forked child as text, and changes a process so that file
 * operations fail on purpose. The child turns its result or exception into a string and sends it
 * through a pipe; the parent reads that to the end, then reaps the child. The arrangement
 * functions alter the calling process and undo nothing, so they belong inside the step, ahead of
 * the file work under test. An ArrangementUnavailable thrown there becomes a skip text.
 */
#include "support/isolated_run.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>

#include "base/program_end.h"

namespace merlanto::test {

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

std::string readAll(int fd) {
    std::string text;
    char block[512];
    ssize_t count = 0;
    while ((count = ::read(fd, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(count));
    return text;
}

[[noreturn]] void unavailable(const std::string& what) {
    throw ArrangementUnavailable{what + ": " + std::strerror(errno)};
}

void writeProcFile(const char* file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    // Closing flushes the short text in one write, as the id map files demand, and lets the check
    // below see a refusal by the kernel.
    out.close();
    if (!out) unavailable(std::string("write ") + file);
}

}  // namespace

std::string outcomeOf(const std::function<void()>& step) {
    try {
        step();
        return "done";
    } catch (const RuntimeError& error) {
        return "stop " + std::to_string(error.number) + " at " + error.place;
    } catch (const std::exception& error) {
        return std::string("exception: ") + error.what();
    }
}

std::string outcomeInChild(const std::function<void()>& step) {
    return textInChild([&] { return outcomeOf(step); });
}

std::string textInChild(const std::function<std::string()>& step) {
    int channel[2];
    if (::pipe(channel) != 0) return "exception: pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "exception: fork failed";
    if (child == 0) {
        ::close(channel[0]);
        std::string text;
        try {
            text = step();
        } catch (const ArrangementUnavailable& missing) {
            text = "skip: " + missing.reason;
        } catch (const RuntimeError& error) {
            text = "stop " + std::to_string(error.number) + " at " + error.place;
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
        }
        writeAll(channel[1], text);
        ::_exit(0);  // no test framework teardown in the child
    }
    ::close(channel[1]);
    // Read to the end before waiting: a child with more text than the pipe holds blocks in write,
    // and would never exit if the parent waited for it first.
    std::string text = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "exception: child died";
    return text;
}

void obeyFilePermissions() {
    if (::geteuid() != 0) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) unavailable("capget");
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Capability numbers are bit positions: CAP_DAC_OVERRIDE is 1, so 1u << 1 clears the bit
        // of value 2. All three lie below 32, thus in the first of the two words.
        data[0].effective &= ~(1u << capability);
    }
    if (::syscall(SYS_capset, &header, data) != 0) unavailable("capset");
}

void mountPrivateDisk(const std::filesystem::path& dir, const std::string& options) {
    // Read before unshare: in a new user namespace both show as the overflow id until the maps are
    // written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) unavailable("unshare");
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) unavailable("unshare");
        // An unprivileged process may write gid_map only once setgroups is denied. A map such as
        // "0 1000 1" makes outside user 1000 root inside, which the mounts below need.
        writeProcFile("/proc/self/setgroups", "deny");
        writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Keeps the mount inside this child's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) unavailable("mount /");
    std::filesystem::create_directory(dir);
    if (::mount("merlanto-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        unavailable("mount tmpfs");
    }
    std::filesystem::current_path(dir);
}

void makeDiskReadOnly(const std::filesystem::path& dir) {
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        unavailable("remount read-only");
    }
}

void useUpFileDescriptors() {
    // The undefined-behaviour sanitizer checks a polymorphic object's type through a pipe of its
    // own the first time it meets the type, and with no descriptor left it cannot: the stop this
    // leads to is thrown and caught once while there are descriptors.
    try {
        throw RuntimeError{0, "no descriptors left"};
    } catch (const RuntimeError& stop) {
        if (stop.number != 0) unavailable(stop.what());
    }
    // dup gives the lowest free descriptor. If that is 3, a limit of 3 allows new ones only from 0
    // to 2, which are all taken; descriptors already open above the limit stay usable.
    const int lowestFree = ::dup(0);
    if (lowestFree < 0) unavailable("dup");
    ::close(lowestFree);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) unavailable("getrlimit");
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) unavailable("setrlimit");
}

}  // namespace merlanto::test
