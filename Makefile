# Set-up and build entry points. Every target bootstraps first, so a fresh
# machine needs nothing but these commands.
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: run test bench bootstrap build-release build-test clean

bootstrap:
	@scripts/bootstrap

build-release: bootstrap
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build-release
	./build/release/zarn

# -g1 keeps the functions and the line tables (every sanitizer report names
# file and line) but not the local variables, whose debug information cost
# about as much compile time as the rest of the test build. The benchmarks
# are built too (not run), so that a changed routine cannot break them unseen.
build-test: bootstrap
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZARN_SANITIZE=ON -DZARN_BUILD_BENCH=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 300

bench: bootstrap
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=OFF -DZARN_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	./build/bench/zarn_bench

clean:
	rm -rf build
