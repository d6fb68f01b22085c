# The two set-up commands of the README (make run, make test), the checks CI runs, and the usual
# build targets. Each build kind has a folder of its own, so switching between them rebuilds
# nothing needlessly.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
RELEASE_DIR ?= build-release
BENCH_DIR ?= build-bench
TIDY_DIR ?= build-tidy
FUZZ_DIR ?= $(BUILD_DIR)/fuzz-build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Most tests spend their time waiting (on a terminal, on the program's pauses, on the disk)
# rather than computing, so CTest runs twice as many at once as there are build jobs.
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
RELEASE_CHECK_DIR ?= build-release-check

# The project's own sources, for the format check and the static checks.
SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h')

.PHONY: all deps-run deps-test configure program build run test test-sanitized tidy \
        check-format format fuzz fuzz-smoke release-check install bench clean

all: build

deps-run:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh test

# The everyday build (make run, make test): the Quick build type, with Ninja when the folder is
# new (a folder made earlier keeps the generator it was made with).
configure:
	@cmake -S . -B $(BUILD_DIR) $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-G Ninja) \
	    -DCMAKE_BUILD_TYPE=Quick -DMERLANTO_WERROR=ON >/dev/null

# The program alone: what running it needs, nothing of the tests.
program: configure
	@cmake --build $(BUILD_DIR) --target merlanto -j $(JOBS)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps-run program
	@mkdir -p data
	@cd data && ../$(BUILD_DIR)/merlanto

test: deps-test build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

# Every unit, behaviour and end-to-end test again, built with the address and undefined-behaviour
# sanitizers (the fuzz targets have their own sanitized build).
test-sanitized: deps-test
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_SANITIZE=ON \
	    -DMERLANTO_WERROR=ON -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

# The static checks read the compile commands of a file-by-file build (the quick build's are of
# whole layers); configuring it is enough, nothing is compiled.
tidy: deps-test
	@cmake -S . -B $(TIDY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@run-clang-tidy -quiet -p $(TIDY_DIR) -j $(JOBS) '$(CURDIR)/(src|tests|bench)/'

check-format: deps-test
	@clang-format --dry-run --Werror $(SOURCES)

format:
	@clang-format -i $(SOURCES)

# The fuzz targets, in a clang build of their own: at length, and briefly for CI (make test
# builds and runs none of them).
fuzz: deps-test
	@tests/fuzz/run-fuzzers.sh $(CURDIR) $(FUZZ_DIR) clang++ $(FUZZ_SECONDS) $(JOBS)

fuzz-smoke: deps-test
	@tests/fuzz/run-fuzzers.sh $(CURDIR) $(FUZZ_DIR) clang++ $(FUZZ_SMOKE_SECONDS) $(JOBS)

# The program as it is released, with warnings as errors: the optimiser of a Release build
# sees, and warns about, what the quick build does not.
release-check: deps-run
	@cmake -S . -B $(RELEASE_CHECK_DIR) $(if $(wildcard $(RELEASE_CHECK_DIR)/CMakeCache.txt),,-G Ninja) \
	    -DCMAKE_BUILD_TYPE=Release -DMERLANTO_WERROR=ON -DMERLANTO_TESTS=OFF -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_CHECK_DIR) --target merlanto -j $(JOBS)

# A release build, stripped, under $(DESTDIR)$(PREFIX).
install: deps-run
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	    -DMERLANTO_TESTS=OFF -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) --target merlanto -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --install $(RELEASE_DIR) --strip

# Figures come from an optimised build of their own, never from the quick one.
bench: deps-test
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@bench/run-all.sh $(BENCH_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(RELEASE_DIR) $(RELEASE_CHECK_DIR) $(BENCH_DIR) $(TIDY_DIR)
