// What the history adds to one rental: the rental's rewrite of a movie with and without its
// history line, and the line alone (JSON of the record before and after, one append, its
// flush). Runs in a private folder on the temporary disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;

// A folder of one movie, current for the whole run.
class RentalFolder {
  public:
    RentalFolder() {
        std::string pattern = (fs::temp_directory_path() / "merlanto-history-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::current_path(path_);
        openOrCreate(MOVIES_FILE, MovieRecord::size);
        movie.title.assign("Una pelicula de prueba");
        movie.cast.assign("Actriz Principal, Actor Secundario");
        movie.code = 7;
        movie.status.assign(MOVIE_AVAILABLE);
        appendRecord(MOVIES_FILE, movie);
    }
    ~RentalFolder() {
        std::error_code ignored;  // leftovers in the temp folder are harmless
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path_, ignored);
    }

    MovieRecord movie;  // the one movie, as written

  private:
    fs::path path_;
};

RentalFolder& rentalFolder() {
    static RentalFolder folder;
    return folder;
}

// The rental's steps as the counter runs them: find the movie, change it, rewrite it; the
// history line comes with the rewrite.
void BM_RentalWithHistory(benchmark::State& state) {
    rentalFolder();
    bool rented = false;
    MovieRecord movie;
    for (auto _ : state) {
        scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
            movie.status.assign(rented ? MOVIE_AVAILABLE : MOVIE_RENTED);
            movie.renterCode = 15;
            if (!scan.rewriteInPlace())
                state.SkipWithError("the record changed under the benchmark");
            return ScanStep::stop;
        });
        rented = !rented;
    }
}
BENCHMARK(BM_RentalWithHistory)->Unit(benchmark::kMicrosecond);

// The same record file work without the history: open, read, write back with its flush.
void BM_RentalWithoutHistory(benchmark::State& state) {
    rentalFolder();
    bool rented = false;
    MovieRecord movie;
    for (auto _ : state) {
        RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
        file.readNext(movie);
        movie.status.assign(rented ? MOVIE_AVAILABLE : MOVIE_RENTED);
        file.seekRecord(0);
        file.writeRecord(movie);
        file.close();
        rented = !rented;
    }
}
BENCHMARK(BM_RentalWithoutHistory)->Unit(benchmark::kMicrosecond);

void BM_HistoryLineAlone(benchmark::State& state) {
    const MovieRecord& before = rentalFolder().movie;
    MovieRecord after = before;
    after.status.assign(MOVIE_RENTED);
    for (auto _ : state) {
        HistoryLog history;
        logRewrite(history, MOVIES_FILE, 0, before, after);
    }
}
BENCHMARK(BM_HistoryLineAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace merlanto

BENCHMARK_MAIN();
