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

# Fuzzing and memory checks. `make fuzz` builds the libFuzzer targets with
# clang++ in their own build and runs each for FUZZ_SECONDS; `make memcheck`
# runs both programs' end-to-end suites under valgrind.
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
MEMCHECK_DIR := build-memcheck

.PHONY: fuzz fuzz-build memcheck clean-checks

fuzz-build: prerequisites
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DBREVANDOR_FUZZ=ON -DBREVANDOR_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	sh fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

memcheck: prerequisites
	sh scripts/memcheck.sh $(MEMCHECK_DIR) $(JOBS)

clean: clean-checks
clean-checks:
	rm -rf $(FUZZ_DIR) $(MEMCHECK_DIR)
