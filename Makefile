# The two commands a newcomer needs:
#   make demo   builds and runs the guided tour (dbtour)
#   make test   builds and runs every test
# Both install what they need first. SANITIZE=1 builds with AddressSanitizer
# and UndefinedBehaviorSanitizer into a build directory of its own.

ifdef SANITIZE
BUILD ?= build-sanitize
CMAKE_FLAGS += -DORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@$(BUILD)/demo/dbtour

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target orvane_bench
	@for b in build-bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build build-sanitize build-bench
