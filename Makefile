# The kit's two everyday commands: `make demo` and `make test`.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build build-sanitize demo test test-plain test-sanitize prerequisites clean

all: build

prerequisites:
	@sh scripts/install-prerequisites.sh

build: prerequisites
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-sanitize: prerequisites
	cmake -S . -B $(SANITIZE_DIR) -DBREVANDOR_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

demo: build
	sh demo/run-demo.sh $(BUILD_DIR)

test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure

test-sanitize: build-sanitize
	ctest --test-dir $(SANITIZE_DIR) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

# --- Benchmark: `make bench` (a Release build of its own) ---------------------
BENCH_DIR := build-bench
BENCH_ARGS ?=

.PHONY: bench
bench: prerequisites
	sh bench/setup.sh
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target brevandor_bench
	$(BENCH_DIR)/bin/brevandor_bench --report $(BENCH_DIR)/bench-report.md $(BENCH_ARGS)
