// Figures of the record files: a lookup that has to read a whole movies file of 100,000 records
// (page cache warm), with the counters' record locks and without them, next to cat of the same
// file; one append of a movie and one rental's rewrite, locks and flush included; and two
// processes appending 1,000 members each at full speed into one file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/file_steps.h"
#include "store/records.h"
#include "support/lock_refusal.h"

extern char** environ;

namespace merlanto {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t movieCount = 100'000;

// A private folder for the benchmark's files, removed at the end of the run. It is the current
// folder meanwhile, so the history the rewrites and appends keep goes there too.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "merlanto-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::current_path(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;  // leftovers in the temp folder are harmless
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

BenchFolder& benchFolder() {
    static BenchFolder folder;
    return folder;
}

// Movies with codes 1..100,000 in file order, so only the last one has the code looked up.
const std::string& moviesFile() {
    static const std::string file = [] {
        std::string path = (benchFolder().path() / "nuevas.mto").string();
        std::ofstream out(path, std::ios::binary);
        MovieRecord movie;
        movie.title.assign("Una pelicula de prueba con un titulo largo");
        movie.cast.assign("Interprete Uno, Interprete Dos, Interprete Tres");
        movie.status.assign(MOVIE_AVAILABLE);
        for (std::int32_t i = 1; i <= movieCount; ++i) {
            movie.code = i;
            const MovieRecord::Bytes bytes = movie.encode();
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        out.close();
        if (!out) throw std::runtime_error("cannot write " + path);
        return path;
    }();
    return file;
}

std::int32_t scanForCode(const std::string& file, std::int32_t code) {
    std::int32_t found = 0;
    MovieRecord movie;
    scanRecords(file, movie, [&](MovieScan&) {
        if (movie.code != code) return ScanStep::next;
        found = movie.year + 1;
        return ScanStep::stop;
    });
    return found;
}

void runCat(const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "cat";
    std::vector<char*> arguments = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    const int failure = posix_spawnp(&child, "cat", &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) throw std::runtime_error("cannot start cat");
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cat failed");
}

void BM_ScanForTheLastMovie(benchmark::State& state) {
    const std::string& file = moviesFile();
    runCat(file);  // page cache warm
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanForCode(file, movieCount));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ScanForTheLastMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan with every lock request refused at once, as on a disk without locks: what the
// locks themselves cost is the difference.
void BM_ScanForTheLastMovieWithoutLocks(benchmark::State& state) {
    const std::string& file = moviesFile();
    runCat(file);
    const test::LockRefusal noLocks;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanForCode(file, movieCount));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ScanForTheLastMovieWithoutLocks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatMoviesFile(benchmark::State& state) {
    const std::string& file = moviesFile();
    runCat(file);
    for (auto _ : state)
        runCat(file);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_CatMoviesFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What starting cat costs without a file, to read the cat figure without it.
void BM_CatEmptyFile(benchmark::State& state) {
    for (auto _ : state)
        runCat("/dev/null");
}
BENCHMARK(BM_CatEmptyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AppendMovie(benchmark::State& state) {
    const std::string file = (benchFolder().path() / "altas.mto").string();
    openOrCreate(file, MovieRecord::size);
    MovieRecord movie;
    movie.status.assign(MOVIE_AVAILABLE);
    for (auto _ : state) {
        ++movie.code;
        appendRecord(file, movie);
    }
}
BENCHMARK(BM_AppendMovie)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One rental as the counter does it: the scan to the movie (the 50th of 100), the record read
// again under the exclusive lock and compared, written and flushed. Each round rents or returns
// it, so every write changes the record.
void BM_RentalRewrite(benchmark::State& state) {
    const std::string file = (benchFolder().path() / "alquiler.mto").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        MovieRecord movie;
        movie.status.assign(MOVIE_AVAILABLE);
        for (std::int32_t i = 1; i <= 100; ++i) {
            movie.code = i;
            const MovieRecord::Bytes bytes = movie.encode();
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    MovieRecord buffer;
    for (auto _ : state) {
        scanRecords(file, buffer, [&](MovieScan& scan) {
            if (buffer.code != 50) return ScanStep::next;
            const bool rented = buffer.status == MOVIE_RENTED;
            buffer.status.assign(rented ? MOVIE_AVAILABLE : MOVIE_RENTED);
            ++buffer.renterCode;
            if (!scan.rewriteInPlace()) state.SkipWithError("the rewrite was refused");
            return ScanStep::stop;
        });
    }
}
BENCHMARK(BM_RentalRewrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Two processes started together, each appending 1,000 members as fast as it can; afterwards
// the file must hold all 2,000, each once.
void BM_TwoCopiesAppend1000Each(benchmark::State& state) {
    constexpr std::int32_t perCopy = 1000;
    const std::string file = (benchFolder().path() / "socios.mto").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary | std::ios::trunc).close();
        int gate[2];
        if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
        std::vector<pid_t> copies;
        for (std::int32_t first : {0, 1'000'000}) {
            const pid_t copy = ::fork();
            if (copy == 0) {
                ::close(gate[1]);
                char start = 0;
                [[maybe_unused]] const ssize_t opened = ::read(gate[0], &start, 1);
                MemberRecord member;
                member.name.assign("Socio de prueba");
                for (std::int32_t i = 0; i < perCopy; ++i) {
                    member.code = first + i;
                    appendRecord(file, member);
                }
                ::_exit(0);
            }
            copies.push_back(copy);
        }
        ::close(gate[0]);
        state.ResumeTiming();
        ::close(gate[1]);  // both start now
        bool allEnded = true;
        for (const pid_t copy : copies) {
            int status = 0;
            ::waitpid(copy, &status, 0);
            allEnded = allEnded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        state.PauseTiming();
        std::set<std::int32_t> codes;
        MemberRecord member;
        const std::int64_t kept = scanRecords(file, member, [&](MemberScan&) {
            codes.insert(member.code);
            return ScanStep::next;
        });
        const std::int64_t expected = 2 * std::int64_t{perCopy};
        const bool whole =
            fs::file_size(file) == static_cast<std::uintmax_t>(expected) * MemberRecord::size;
        if (!allEnded || !whole || kept != expected ||
            static_cast<std::int64_t>(codes.size()) != expected) {
            state.SkipWithError("records were lost");
        }
        state.counters["kept"] = static_cast<double>(codes.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoCopiesAppend1000Each)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace merlanto

BENCHMARK_MAIN();
