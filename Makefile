# Two commands for a new machine: `make run` and `make test`.
# Both install missing system packages first (apt-get on Debian; see README for macOS).
.PHONY: run test test-sanitize build build-asan deps fuzz-deps fuzz fuzz-smoke format format-check bench screenshot package clean

UNAME := $(shell uname -s)
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

deps:
ifeq ($(UNAME),Linux)
	@./scripts/install-deps.sh
else
	@echo "Not Debian: install the packages listed in README.md yourself."
endif

build/dev/build.ninja: | deps
	cmake --preset dev

build: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

run: build
	./build/dev/app/platewise

test: build
	ctest --preset dev -j $(JOBS)

build/asan/build.ninja: | deps
	cmake --preset dev-asan

build-asan: deps build/asan/build.ninja
	cmake --build --preset dev-asan -j $(JOBS)

test-sanitize: build-asan
	ctest --preset dev-asan -j $(JOBS)

# libFuzzer targets (clang-14 with ASan and UBSan), one per parser: build/fuzz/fuzz/fuzz_*.
fuzz-deps: deps
ifeq ($(UNAME),Linux)
	@./scripts/install-deps.sh --fuzz
endif

build/fuzz/build.ninja: | fuzz-deps
	cmake --preset fuzz

fuzz: fuzz-deps build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Every target over its seeds, then FUZZ_SECONDS (60) of new inputs each, two at a time.
FUZZ_SECONDS ?= 60
fuzz-smoke: fuzz
	fuzz/smoke.sh build/fuzz $(FUZZ_SECONDS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@echo "Benchmarks are in build/release/bench/"

# Starts Xvfb with a window manager at three screen sizes (1280x720 with long shot codes among
# them), runs the program there as a person would and writes the screenshots to
# build/dev/screenshots/ (see scripts/screenshot.sh).
screenshot: deps build/dev/build.ninja
ifeq ($(UNAME),Linux)
	@./scripts/install-deps.sh screenshot
endif
	cmake --build --preset dev --target platewise platewise_resources pw_app_tests -j $(JOBS)
	./scripts/screenshot.sh build/dev

# A Debian package of a release build: build/package/platewise_<version>_<arch>.deb.
package: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
