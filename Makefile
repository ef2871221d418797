# Thin wrapper over CMake. `make` builds the programs into build/.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
SCALAR_BUILD ?= build-scalar
FUZZ_SECONDS ?= 60
DEB_BUILD ?= build-deb

PREFIX ?= /usr/local
# WERROR=ON makes every compiler warning an error (CI).
WERROR ?= OFF
CONFIGURE = cmake -S . -G Ninja -DORV_WERROR=$(WERROR)
# Installs (as root) or names (otherwise) the Debian packages a target needs.
DEPS = tools/deps.sh

.PHONY: all build programs test test-plain test-asan test-clang test-scalar format-check demo \
	install bench fuzz deb clean

all: build

build:
	@$(DEPS) test
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The programs and tools alone, without the tests (and without GoogleTest).
programs:
	@$(DEPS) demo
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target programs

test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	@$(DEPS) test
	@$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The programs and the tests built with clang and run.
test-clang:
	@$(DEPS) ci
	@$(CONFIGURE) -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# The node-log reader built with its plain loops in place of SSE2 (what every other
# processor runs), and the unit tests of common/ and maint/, which read node logs.
test-scalar:
	@$(DEPS) test
	@$(CONFIGURE) -B $(SCALAR_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SCALAR_NODE_LOG=ON >/dev/null
	@cmake --build $(SCALAR_BUILD) -j $(JOBS) --target test_common test_maint
	$(SCALAR_BUILD)/tests/test_common --gtest_brief=1
	$(SCALAR_BUILD)/tests/test_maint --gtest_brief=1

# Every C++ file of the tree as its .clang-format would write it.
format-check:
	@git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror

demo: programs
	@tools/demo.sh $(BUILD)

install:
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

bench: build
	@$(DEPS) bench
	@bench/run.sh $(BUILD)

# libFuzzer (clang): every fuzz target for FUZZ_SECONDS on a copy of its kept inputs.
fuzz:
	@$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON -DORV_TESTS=OFF >/dev/null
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) $(SCALAR_BUILD) $(DEB_BUILD)
