// Throughput of the input decoder on a storm of 10 MB: typed letters (ASCII and UTF-8), cursor
// and function keys, Alt keys, mouse reports in both forms and random garbage, read 4 KB at a
// time as the terminal reads them; and on 10 MB of pastes of 10 KB of lines each.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <variant>

#include "console/input_decoder.h"

namespace {

using namespace merlanto;

// Times InputDecoder over two made-up byte streams. storm and pastes build the input before the
// timed loop starts; decodeStorm and decodePastes then feed it in slices of 4096 bytes and drain
// next() until it yields nothing before the following slice goes in. Each iteration takes a fresh
// decoder and a clock that starts at zero and is moved by hand, 1 ms a slice, so the times given
// to the decoder do not depend on the machine. The fixed seed makes the storm the same in every
// run.
std::string storm(std::size_t size) {
    std::mt19937 random(1998);
    const std::string pieces[] = {"a",
                                  "Z",
                                  "7",
                                  " ",
                                  "\r",
                                  "\x7f",
                                  "ñ",
                                  "é",
                                  "\033[A",
                                  "\033OB",
                                  "\033[3~",
                                  "\033[15~",
                                  "\033n",
                                  "\033e",
                                  "\033[<0;40;10M",
                                  "\033[<0;40;10m",
                                  "\033[<32;41;10M",
                                  "\033[M !!",
                                  "\033[?1036;2$y",
                                  "\xF1"};
    std::string bytes;
    // The last append starts below size and adds at most 12 bytes, so the string ends no more than
    // 11 past it and the spare 32 rule out a reallocation.
    bytes.reserve(size + 32);
    while (bytes.size() < size) {
        if (random() % 8 == 0) {  // garbage
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i)
                bytes.push_back(static_cast<char>(random() % 256));
        } else {
            bytes += pieces[random() % std::size(pieces)];
        }
    }
    // Cuts to exactly size bytes, possibly inside an escape sequence or a UTF-8 letter.
    bytes.resize(size);
    return bytes;
}

void decodeStorm(benchmark::State& state) {
    const std::string bytes = storm(std::size_t{10} * 1024 * 1024);
    constexpr std::size_t kRead = 4096;
    std::size_t events = 0;
    for (auto _ : state) {
        InputDecoder decoder;
        InputTime now{};
        for (std::size_t at = 0; at < bytes.size(); at += kRead) {
            // Settling comes before feeding, so the decoder gets the new time while it holds only
            // what earlier slices left.
            decoder.settle(now);
            decoder.feed(std::string_view(bytes).substr(at, kRead), now);
            while (decoder.next())
                ++events;
            now += std::chrono::milliseconds(1);
        }
    }
    // The total runs over all iterations; using it here keeps the compiler from dropping the
    // count.
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(decodeStorm)->Unit(benchmark::kMillisecond);

// 10 KB of lines of letters, an ñ in each, between the terminal's paste markers.
std::string pastes(std::size_t size) {
    std::string paste = "\033[200~";
    // The opening marker's 6 bytes count towards the 10 KB, and only whole lines are added.
    while (paste.size() < std::size_t{10} * 1024)
        paste += "Pegada por error, año 2001 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r";
    paste += "\033[201~";
    std::string bytes;
    // Only whole pastes are added, so the result can exceed size by less than one paste and never
    // ends inside one.
    while (bytes.size() < size)
        bytes += paste;
    return bytes;
}

void decodePastes(benchmark::State& state) {
    const std::string bytes = pastes(std::size_t{10} * 1024 * 1024);
    constexpr std::size_t kRead = 4096;
    std::size_t pasted = 0;
    for (auto _ : state) {
        InputDecoder decoder;
        InputTime now{};
        for (std::size_t at = 0; at < bytes.size(); at += kRead) {
            // A paste is a little over 10 KB and spans three or four slices, so the decoder must
            // carry an open paste from one feed to the next.
            decoder.feed(std::string_view(bytes).substr(at, kRead), now);
            while (const auto event = decoder.next())
                pasted += std::get<Paste>(*event).text.size();
            now += std::chrono::milliseconds(1);
        }
    }
    benchmark::DoNotOptimize(pasted);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(decodePastes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
