// Runs a program on a pseudo-terminal of 80x25 and plays a small script against it, reporting
// per step the bytes the program sent to the terminal, the CPU it used and the time it took.
//
//   pty_driver [TERM] -- program [args...]   < script
//
// Script lines:
//   quiet MS      read output until the program has been silent for MS milliseconds
//   idle MS       read output for MS milliseconds
//   send HEX...   type bytes, e.g. "send 00 50" or "send 1b 6e"
//   mark LABEL    print: LABEL bytes=<since last mark> cpu_ms=<...> wall_ms=<...>
//                 last_byte_ms=<from the previous send to the last byte received>
//                 wakeups=<times the program was scheduled> wakeups_per_s=<...>
//                 at=<the wall clock, seconds since the epoch, to match a system call trace>
//   winch         send the program SIGWINCH, the window's size unchanged
//   resize C R    give the window C columns and R rows (the system signals the program)
//   storm N [MS]  resize the window N times, between 81x26 and 100x30, ending on 100x30 if N is
//                 odd and 81x26 if it is even: at once, or MS milliseconds apart (reading the
//                 output meanwhile), as a window dragged by its corner
//   latency N QUIET_MS HEX...
//                 type the bytes N times, each time reading until QUIET_MS of silence; print
//                 the time from each send to the last byte of its answer: median, 90th
//                 percentile and largest
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Context switches of the process so far: each is a time it was woken to run.
long wakeups(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line)) {
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:")) {
            total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string term = "xterm-256color";
    int first = 1;
    if (argc > 1 && std::string(argv[1]) != "--") term = argv[first++];
    if (first >= argc || std::string(argv[first]) != "--" || first + 1 >= argc) {
        std::cerr << "usage: pty_driver [TERM] -- program [args...] < script\n";
        return 2;
    }
    ++first;

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto started = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (child == 0) {
        setenv("TERM", term.c_str(), 1);
        std::vector<char*> args(argv + first, argv + argc);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    std::size_t bytes = 0;
    auto lastByte = started;
    auto lastSend = started;
    auto markTime = started;
    double markCpu = 0;
    long markWakeups = 0;

    auto readFor = [&](int timeoutMs) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        bytes += static_cast<std::size_t>(n);
        lastByte = Clock::now();
        return true;
    };

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quiet") {
            int ms = 0;
            words >> ms;
            while (readFor(ms)) {
            }
        } else if (command == "idle") {
            int ms = 0;
            words >> ms;
            const auto until = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < until) {
                readFor(static_cast<int>(millisecondsBetween(Clock::now(), until)) + 1);
            }
        } else if (command == "send") {
            std::string hex;
            std::string data;
            while (words >> hex)
                data.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
            lastSend = Clock::now();
            if (write(master, data.data(), data.size()) < 0) std::perror("write");
        } else if (command == "winch") {
            kill(child, SIGWINCH);
        } else if (command == "resize" || command == "storm") {
            int columns = 0;
            int rows = 0;
            int count = 1;
            int apartMs = 0;
            if (command == "resize") {
                words >> columns >> rows;
            } else {
                words >> count >> apartMs;
            }
            for (int i = 0; i < count; ++i) {
                if (i > 0 && apartMs > 0) {
                    const auto until = Clock::now() + std::chrono::milliseconds(apartMs);
                    while (Clock::now() < until) {
                        readFor(static_cast<int>(millisecondsBetween(Clock::now(), until)) + 1);
                    }
                }
                winsize next{};
                const bool large = command == "storm" ? i % 2 == 0 : true;
                next.ws_col = static_cast<unsigned short>(command == "resize" ? columns
                                                          : large             ? 100
                                                                              : 81);
                next.ws_row = static_cast<unsigned short>(command == "resize" ? rows
                                                          : large             ? 30
                                                                              : 26);
                ioctl(master, TIOCSWINSZ, &next);
            }
        } else if (command == "latency") {
            int count = 0;
            int quietMs = 0;
            words >> count >> quietMs;
            std::string hex;
            std::string data;
            while (words >> hex)
                data.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
            std::vector<double> times;
            for (int i = 0; i < count; ++i) {
                lastSend = Clock::now();
                lastByte = lastSend;
                if (write(master, data.data(), data.size()) < 0) std::perror("write");
                while (readFor(quietMs)) {
                }
                times.push_back(millisecondsBetween(lastSend, lastByte));
            }
            std::sort(times.begin(), times.end());
            if (!times.empty()) {
                std::printf("latency n=%d median_ms=%.3f p90_ms=%.3f max_ms=%.3f\n", count,
                            times[times.size() / 2], times[times.size() * 9 / 10], times.back());
            }
        } else if (command == "mark") {
            std::string label;
            words >> label;
            const auto now = Clock::now();
            const double cpu = cpuMilliseconds(child);
            const long woken = wakeups(child);
            const double wallMs = millisecondsBetween(markTime, now);
            timespec wall{};
            clock_gettime(CLOCK_REALTIME, &wall);
            std::printf(
                "%s bytes=%zu cpu_ms=%.1f wall_ms=%.1f last_byte_ms=%.2f wakeups=%ld "
                "wakeups_per_s=%.1f at=%ld.%06ld\n",
                label.c_str(), bytes, cpu - markCpu, wallMs,
                millisecondsBetween(lastSend, lastByte), woken - markWakeups,
                1000.0 * static_cast<double>(woken - markWakeups) / wallMs,
                static_cast<long>(wall.tv_sec), wall.tv_nsec / 1000);
            std::fflush(stdout);
            bytes = 0;
            markTime = now;
            markCpu = cpu;
            markWakeups = woken;
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return 0;
}
