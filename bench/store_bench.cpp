// Figures of the record files: a lookup that has to read a whole movies file of 100,000 records
// (page cache warm), next to cat of the same file; and one append of a movie, flush included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/file_steps.h"
#include "store/record_buffers.h"

extern char** environ;

namespace merlanto {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t movieCount = 100'000;

// A private folder for the benchmark's files, removed at the end of the run.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "merlanto-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;  // leftovers in the temp folder are harmless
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
        const std::string path = (benchFolder().path() / "nuevas.mto").string();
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
    scanRecords(file, currentMovie, [&](MovieScan&) {
        if (currentMovie.code != code) return ScanStep::next;
        found = currentMovie.year + 1;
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
    currentMovie.status.assign(MOVIE_AVAILABLE);
    for (auto _ : state) {
        ++currentMovie.code;
        appendRecord(file, currentMovie);
    }
}
BENCHMARK(BM_AppendMovie)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace merlanto

BENCHMARK_MAIN();
