# The two set-up commands of the README (make run, make test), the checks CI runs, and the usual
# build targets. Each build kind has a folder of its own, so switching between them rebuilds
# nothing needlessly.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
THREADS_DIR ?= build-threads
RELEASE_DIR ?= build-release
DEB_DIR ?= build-deb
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

.PHONY: all deps-run deps-test configure program build run test test-sanitized test-threads tidy \
        check-format format fuzz fuzz-smoke release-check install uninstall deb screenshots bench \
        clean

all: build

# What each kind of work needs, installed when missing (as root, or through sudo).
deps-run:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh run test
	@scripts/install-locales.sh
	@scripts/install-npm-tools.sh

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
	@cmake -S . -B $(SANITIZE_DIR) $(if $(wildcard $(SANITIZE_DIR)/CMakeCache.txt),,-G Ninja) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_SANITIZE=ON -DMERLANTO_UNITY=ON \
	    -DMERLANTO_WERROR=ON -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

# The catalogue server's tests built with the thread sanitizer: the real server under bounded
# loopback loads while the shop's files change. Only what they need is built; the browser's
# tests are left to the other builds.
test-threads: deps-test
	@cmake -S . -B $(THREADS_DIR) $(if $(wildcard $(THREADS_DIR)/CMakeCache.txt),,-G Ninja) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_SANITIZE_THREADS=ON -DMERLANTO_UNITY=ON \
	    -DMERLANTO_WERROR=ON -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(THREADS_DIR) --target test_web -j $(JOBS)
	@cd $(THREADS_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/web/thread-sanitizer.supp" \
	    ctest --output-on-failure -j $(TEST_JOBS) -R '^test_web[.]' -E 'InTheBrowser'

# The static checks read the units of a build like the sanitized one, each of which includes some
# of the project's files, so the headers every file includes are read once per unit rather than
# once per file; a file compiled on its own is read as it is, and the generated ones elsewhere in
# the build folder are not read. Configuring the build is enough, nothing is compiled.
tidy: deps-test
	@scripts/install-deps.sh tidy
	@cmake -S . -B $(TIDY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_UNITY=ON >/dev/null
	@run-clang-tidy -quiet -p $(TIDY_DIR) -j $(JOBS) \
	    '$(CURDIR)/(src|tests|bench)/|$(abspath $(TIDY_DIR))/.*/Unity/unity_[^/]*[.]cxx$$'

check-format:
	@scripts/install-deps.sh format
	@clang-format --dry-run --Werror $(SOURCES)

format:
	@clang-format -i $(SOURCES)

# The fuzz targets, in a clang build of their own: at length, and briefly for CI (make test
# builds and runs none of them).
fuzz: deps-run
	@scripts/install-deps.sh fuzz
	@tests/fuzz/run-fuzzers.sh $(CURDIR) $(FUZZ_DIR) clang++ $(FUZZ_SECONDS) $(JOBS)

fuzz-smoke: deps-run
	@scripts/install-deps.sh fuzz
	@tests/fuzz/run-fuzzers.sh $(CURDIR) $(FUZZ_DIR) clang++ $(FUZZ_SMOKE_SECONDS) $(JOBS)

# The program as it is released, with warnings as errors: the optimiser of a Release build
# sees, and warns about, what the quick build does not.
release-check: deps-run
	@cmake -S . -B $(RELEASE_CHECK_DIR) $(if $(wildcard $(RELEASE_CHECK_DIR)/CMakeCache.txt),,-G Ninja) \
	    -DCMAKE_BUILD_TYPE=Release -DMERLANTO_WERROR=ON -DMERLANTO_TESTS=OFF -DMERLANTO_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_CHECK_DIR) --target merlanto -j $(JOBS)

# A release build, stripped, under $(DESTDIR)$(PREFIX). The build runs as the user; only the
# copying needs root, and only where the user may not write (sudo, saying so). The compiler's
# output is shown only when the build fails. The copying writes the install manifest as the
# user it runs as, so the last install's is removed first: one made through sudo is root's.
install: deps-run
	@scripts/quiet-build.sh $(RELEASE_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -j $(JOBS)
	@rm -f $(RELEASE_DIR)/install_manifest.txt
	@scripts/as-root.sh --unless-writable "$(DESTDIR)$(PREFIX)" \
	    $(if $(DESTDIR),env DESTDIR="$(DESTDIR)") cmake --install $(RELEASE_DIR) --strip >/dev/null
	@echo "Installed (make uninstall removes them):" $$(cat $(RELEASE_DIR)/install_manifest.txt)

# Removes every file the last make install put, as its install manifest lists them.
uninstall:
	@DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(RELEASE_DIR)/install_manifest.txt

# The Debian package, from a release build of its own: build-deb/merlanto_VERSION_ARCH.deb.
# MAINTAINER="Name <address>" names its maintainer (kept by the build folder); see
# cmake/packaging.cmake for where it comes from otherwise.
deb: deps-run
	@scripts/install-deps.sh deb
	@scripts/quiet-build.sh $(DEB_DIR) $(if $(MAINTAINER),-DMERLANTO_DEB_MAINTAINER='$(MAINTAINER)') -j $(JOBS)
	@cd $(DEB_DIR) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(DEB_DIR)/merlanto_*.deb

# The README's pictures, taken again in a real xterm, and the catalogue in headless chromium.
screenshots: deps-run program
	@scripts/install-deps.sh screenshots
	@scripts/take-screenshots.sh $(BUILD_DIR)/merlanto docs
	@scripts/catalogue-screenshot.sh $(BUILD_DIR) docs

# Figures come from an optimised build of their own, never from the quick one.
bench: deps-run
	@scripts/install-deps.sh bench
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERLANTO_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@bench/run-all.sh $(BENCH_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREADS_DIR) $(RELEASE_DIR) $(RELEASE_CHECK_DIR) $(DEB_DIR) $(BENCH_DIR) \
	    $(TIDY_DIR)
