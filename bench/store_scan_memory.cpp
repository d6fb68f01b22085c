// Peak memory of a lookup over a movies file: makes a file of n movies, or scans one for a code
// only its last movie has, and prints the process's peak resident memory before and after.
//   store_scan_memory make <file> <count>
//   store_scan_memory scan <file> <count>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace {

// A figure of /proc/self/status in kB: VmHWM is the highest resident memory so far, VmRSS the
// resident memory now.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

int makeFile(const std::string& file, std::int32_t count) {
    using namespace merlanto;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    MovieRecord movie;
    movie.title.assign("Una pelicula de prueba");
    movie.status.assign(MOVIE_AVAILABLE);
    for (std::int32_t i = 1; i <= count; ++i) {
        movie.code = i;
        const MovieRecord::Bytes bytes = movie.encode();
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    out.close();
    return out ? 0 : 1;
}

int scanFile(const std::string& file, std::int32_t lastCode) {
    using namespace merlanto;
    const long peakBefore = statusKb("VmHWM:");
    const long residentBefore = statusKb("VmRSS:");
    long residentAtLast = 0;
    bool found = false;
    MovieRecord movie;
    const std::int64_t read = scanRecords(file, movie, [&](MovieScan&) {
        if (movie.code != lastCode) return ScanStep::next;
        residentAtLast = statusKb("VmRSS:");
        found = true;
        return ScanStep::stop;
    });
    const long peakAfter = statusKb("VmHWM:");
    std::printf(
        "records read %lld, found %s; peak %ld -> %ld kB (+%ld); resident %ld kB before, %ld kB "
        "at the last record (+%ld)\n",
        static_cast<long long>(read), found ? "yes" : "no", peakBefore, peakAfter,
        peakAfter - peakBefore, residentBefore, residentAtLast, residentAtLast - residentBefore);
    return found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: store_scan_memory make|scan <file> <count>\n";
        return 2;
    }
    const std::string mode = argv[1];
    const auto count = static_cast<std::int32_t>(std::atol(argv[3]));
    try {
        if (mode == "make") return makeFile(argv[2], count);
        if (mode == "scan") return scanFile(argv[2], count);
    } catch (const merlanto::RuntimeError& error) {
        std::cerr << merlanto::runtimeErrorMessage(error);
        return error.number;
    }
    std::cerr << "unknown mode " << mode << "\n";
    return 2;
}
