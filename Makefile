# The two commands a newcomer needs:
#   make demo   builds and runs the guided tour (dbtour)
#   make test   builds and runs every test
# Both install what they need first. SANITIZE=1 builds with AddressSanitizer
# and UndefinedBehaviorSanitizer into a build directory of its own; WERROR=1
# turns compiler warnings into errors (CI does); SHARED=1 builds the library
# shared (BUILD_SHARED_LIBS=ON) into a build directory of its own.
# `make install PREFIX=...` installs the library, its headers and programs;
# `make package` builds its Debian package.

ifdef SANITIZE
BUILD ?= build-sanitize
CMAKE_FLAGS += -DORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else ifdef SHARED
BUILD ?= build-shared
CMAKE_FLAGS += -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
BUILD ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
ifdef WERROR
CMAKE_FLAGS += -DORVANE_WERROR=ON
else
CMAKE_FLAGS += -DORVANE_WERROR=OFF
endif
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench fuzz clean install package

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs the headers, libraries, CMake and pkg-config files and programs
# under PREFIX; `make package` builds the Debian package into $(BUILD).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@cd $(BUILD) && cpack -G DEB

demo: build
	@$(BUILD)/demo/dbtour

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target orvane_bench
	@for b in build-bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done | tee build-bench/results.txt
	@/usr/bin/python3 bench/summary.py bench/goals.tsv build-bench/results.txt

# Runs every fuzz target for FUZZ_SECONDS, starting from its seed corpus in
# fuzz/corpus/; what it finds is written to build-fuzz/artifacts/.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = tablefile indexfile expression eval foreigntablefile foreignmemofile
# The fuzz build makes no shared library: clang leaves the sanitizers' run time
# to the programs, so a shared library of instrumented objects cannot link.
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON -DORVANE_SHARED=OFF \
	  -DORVANE_BUILD_EXTRAS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@rm -rf build-fuzz/artifacts && mkdir -p build-fuzz/artifacts
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=$(CURDIR)/build-fuzz/artifacts/$$t- \
	    $(CURDIR)/build-fuzz/corpus/$$t $(CURDIR)/fuzz/corpus/$$t 2>&1 | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==.*ERROR|SUMMARY|Test unit written)' || true; \
	  if ls build-fuzz/artifacts/$$t-* >/dev/null 2>&1; then echo "fuzz_$$t found a failing input"; exit 1; fi; \
	done

clean:
	rm -rf build build-sanitize build-shared build-bench build-fuzz
