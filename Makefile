# The two set-up commands: `make run` and `make test`. Both install what is
# missing first (scripts/install-deps).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= archive-sections module-loader ogg texture-image gltf-import gltf-show archive module
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-presentation $(BUILD)/ostrel

# The unit tests and the replays of outside data run a second time under
# AddressSanitizer and UBSan, in a build of just those (with the first build's
# generated data).
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_BENCH=OFF \
		-DOSTREL_DATA_DIR=$(abspath $(BUILD))/gen >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit-tests
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench-*; do [ -x "$$b" ] && "$$b"; done; true

# Each fuzz target in turn for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=300), built
# with clang and libFuzzer, AddressSanitizer and UBSan on; the seeds include
# the first build's generated data (scripts/run-fuzzers says where inputs and
# findings go).
fuzz: deps
	@scripts/install-deps --fuzz
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target ostrel_generated_data fuzz-seeds
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON \
		-DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF -DOSTREL_DATA_DIR=$(abspath $(BUILD))/gen >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	@$(BUILD)/fuzz/fuzz-seeds $(FUZZ_BUILD)/seeds
	@scripts/run-fuzzers $(FUZZ_BUILD) $(abspath $(BUILD))/gen $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
