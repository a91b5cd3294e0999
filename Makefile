# The kit's everyday commands:
#   make demo    builds the programs and the demo catalog, then runs the
#                sample installation procedure (FRESH=1: in a new kit)
#   make test    builds the plain and the sanitizer build and runs every
#                test suite of both
# Each step prints one line; a failing step prints its whole output.
# VERBOSE=1 shows every step's output as it comes.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FRESH ?= 0
VERBOSE ?= 0
export VERBOSE

QUIETLY := sh scripts/quietly.sh
# cmake --build runs make again; its "Entering directory" lines are noise.
MAKEFLAGS += --no-print-directory

.PHONY: all
all: build

# --- Prerequisites ----------------------------------------------------------------
# Each target installs only what it builds or runs with: make and make demo
# the build's tools, make windows the cross-compiler too, make test the
# test tools as well.
.PHONY: prerequisites prerequisites-build prerequisites-windows
prerequisites:
	@sh scripts/install-prerequisites.sh test
prerequisites-build:
	@sh scripts/install-prerequisites.sh build
prerequisites-windows:
	@sh scripts/install-prerequisites.sh windows

# --- Builds ----------------------------------------------------------------------------
.PHONY: configure build configure-sanitize build-sanitize
configure: prerequisites-build
	@$(QUIETLY) $(BUILD_DIR)/logs/configure.log "configure $(BUILD_DIR)" \
		cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
build: prerequisites-build configure
	@$(QUIETLY) $(BUILD_DIR)/logs/build.log "build $(BUILD_DIR)" \
		cmake --build $(BUILD_DIR) -j $(JOBS)

configure-sanitize: prerequisites-build
	@$(QUIETLY) $(SANITIZE_DIR)/logs/configure.log "configure $(SANITIZE_DIR)" \
		cmake -S . -B $(SANITIZE_DIR) -DBREVANDOR_SANITIZE=ON $(CMAKE_FLAGS)
build-sanitize: prerequisites-build configure-sanitize
	@$(QUIETLY) $(SANITIZE_DIR)/logs/build.log "build $(SANITIZE_DIR)" \
		cmake --build $(SANITIZE_DIR) -j $(JOBS)

# --- The demo: the programs and the catalog only, no tests -------------------------------
.PHONY: demo
demo: configure
	@$(QUIETLY) $(BUILD_DIR)/logs/demo-build.log "build the programs and the demo catalog" \
		cmake --build $(BUILD_DIR) -j $(JOBS) --target instmenu termset termcat demo_catalog
	@FRESH=$(FRESH) sh demo/run-demo.sh $(BUILD_DIR)

# --- The Windows console build: `make windows` ------------------------------------------
# Cross-built with mingw-w64 into build-windows/ (cmake --preset windows);
# its suites run under wine in `make test` (scripts/run-windows-tests.sh),
# and are left out, with a line that says so, where the tools are missing.
WINDOWS_DIR := build-windows

.PHONY: windows test-windows
windows: prerequisites-windows
	@$(QUIETLY) $(WINDOWS_DIR)/logs/configure.log "configure $(WINDOWS_DIR)" \
		cmake --preset windows $(CMAKE_FLAGS)
	@$(QUIETLY) $(WINDOWS_DIR)/logs/build.log "build $(WINDOWS_DIR)" \
		cmake --build --preset windows -j $(JOBS)

test-windows: prerequisites build
	@if sh scripts/run-windows-tests.sh --available; then \
		$(MAKE) windows && sh scripts/run-windows-tests.sh $(WINDOWS_DIR) $(BUILD_DIR); \
	fi

# --- Tests -----------------------------------------------------------------------------------
.PHONY: test test-plain test-sanitize
test: test-plain test-sanitize test-windows

# The README's build commands name build/: they are run as written there.
test-plain: prerequisites build
	@sh scripts/run-tests.sh $(BUILD_DIR) $(JOBS)
	@if [ "$(BUILD_DIR)" = build ]; then sh tests/kit/check-readme-build.sh .; fi

test-sanitize: prerequisites build-sanitize
	@sh scripts/run-tests.sh $(SANITIZE_DIR) $(JOBS)

# Every state a power cut could leave under the journal's fixtures (make test
# takes a sample of them).
.PHONY: power-cuts
power-cuts: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target power_cut_tests
	POWER_CUTS=full $(BUILD_DIR)/tests/power_cut_tests

# --- Benchmark, fuzzing, memory checks ---------------------------------------------
# Benchmark: `make bench` (a Release build of its own)
BENCH_DIR := build-bench
BENCH_ARGS ?=

.PHONY: bench
bench: prerequisites
	sh bench/setup.sh
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target brevandor_bench
	$(BENCH_DIR)/bin/brevandor_bench --report $(BENCH_DIR)/bench-report.md $(BENCH_ARGS)

# Fuzzing and memory checks. `make fuzz` builds the libFuzzer targets with
# clang++ in their own build and runs each for FUZZ_SECONDS; `make memcheck`
# runs both programs' end-to-end suites under valgrind.
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
MEMCHECK_DIR := build-memcheck

.PHONY: fuzz fuzz-build memcheck

fuzz-build: prerequisites
	@$(QUIETLY) $(FUZZ_DIR)/logs/configure.log "configure $(FUZZ_DIR)" \
		cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DBREVANDOR_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	@$(QUIETLY) $(FUZZ_DIR)/logs/build.log "build $(FUZZ_DIR)" \
		cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@sh fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

memcheck: prerequisites
	sh scripts/memcheck.sh $(MEMCHECK_DIR) $(JOBS)

# --- Clean-up --------------------------------------------------------------------------------
.PHONY: clean
clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(MEMCHECK_DIR) $(WINDOWS_DIR)
