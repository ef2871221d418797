# Thin wrapper over CMake. `make` builds the programs into build/.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
DEB_BUILD ?= build-deb

PREFIX ?= /usr/local

.PHONY: all build test test-plain test-asan demo install bench fuzz deb clean

all: build

build:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON >/dev/null

test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

demo: build
	@tools/demo.sh $(BUILD)

install:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

bench: build
	@bench/run.sh $(BUILD)

# libFuzzer (clang): every fuzz target for FUZZ_SECONDS on a copy of its kept inputs.
fuzz:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON -DORV_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The Debian package, built with debhelper from debian/ on a copy of the source tree, so
# that the tree stays clean: $(DEB_BUILD)/orvane_<version>_<arch>.deb.
deb:
	@rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/orvane
	@tar --exclude=./.git --exclude=./$(DEB_BUILD) --exclude='./build' --exclude='./build-*' \
	  -cf - . | tar -C $(DEB_BUILD)/orvane -xf -
	@cd $(DEB_BUILD)/orvane && dpkg-checkbuilddeps || \
	  { echo "make deb needs: apt-get install debhelper cmake ninja-build libncurses-dev" >&2; exit 1; }
	cd $(DEB_BUILD)/orvane && dpkg-buildpackage -b -us -uc
	@ls $(DEB_BUILD)/*.deb
	@if command -v lintian >/dev/null; then lintian --fail-on error $(DEB_BUILD)/*.changes; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
