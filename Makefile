# Front end of the CMake build: everything goes into build/.
#   make            programs in build/bin/, the object module as build/lib/vestrel.o
#   make test       builds and runs every test
#   make bench      builds and runs the benchmarks (build-bench/)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all test bench deps clean

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	@sh scripts/install-deps bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DALGOKIT_TESTS=OFF -DALGOKIT_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	cmake --build build-bench --target run_benchmarks

clean:
	rm -rf $(BUILD) build-*
