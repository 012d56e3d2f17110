# Thin front end over CMake. `make demo` and `make test` are all a new user needs.
BUILD          ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
JOBS           ?= $(shell nproc)
CMAKE_ARGS     ?=
# Seconds each fuzz target runs: in `make fuzz`, and in `make test`.
FUZZ_SECONDS      ?= 60
FUZZ_TEST_SECONDS ?= 10
# A fuzz target per seed folder (fuzz/CMakeLists.txt builds the same).
FUZZ_TARGETS   := $(notdir $(wildcard fuzz/corpus/*))
# Where `make install` puts the programs (bin/), their manual pages and the README.
PREFIX         ?= /usr/local
# The package set that `make build` installs: "demo" builds the programs
# (and the tests when GoogleTest is there); the targets that need the tests'
# packages ask for "test", and `make test` makes the tests a must.
DEPS_SET       ?= demo
REQUIRE_TESTS  ?= OFF

.PHONY: all deps-demo deps-test build install uninstall package package-test sanitize-build fuzz-build test fuzz demo bench clean study study-design study-slurm

all: build

# The Debian packages the demo needs, and those of everything else.
deps-demo:
	@tools/install-deps.sh demo

deps-test:
	@tools/install-deps.sh test

# Paths are quoted in every recipe, so that a folder with blanks
# (PREFIX="/home/Ann Lee/.local") stays one argument.
build:
	@tools/install-deps.sh $(DEPS_SET)
	cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
	  -DTESSALY_REQUIRE_TESTS=$(REQUIRE_TESTS) $(CMAKE_ARGS)
	cmake --build "$(BUILD)" -j $(JOBS)

install: build
	cmake --install "$(BUILD)" --prefix "$(PREFIX)"

# Removes what the last `make install` put in place (CMake's list of it),
# and the folders it made that are empty then; PREFIX itself stays.
uninstall:
	tools/uninstall.sh "$(BUILD)/install_manifest.txt" "$(PREFIX)"

# A Debian package of the same files, under /usr, in $(BUILD)/package/.
package: build
	cd "$(BUILD)" && cpack -G DEB

# Installs the package with apt-get, runs the installed programs and the
# demo, and removes it again (as root, as CI runs; otherwise it says so).
package-test: package
	tests/install/package-test.sh "$(BUILD)"

# The same program and tests with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-build: deps-test
	cmake -S . -B "$(SANITIZE_BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build "$(SANITIZE_BUILD)" -j $(JOBS)

# The libFuzzer programs (clang), without the test suite.
fuzz-build: deps-test
	cmake -S . -B "$(FUZZ_BUILD)" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSALY_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build "$(FUZZ_BUILD)" -j $(JOBS) --target fuzzers

# Every test in the Release build, again in the sanitizer build, then a
# short run of every fuzz target.
test: DEPS_SET = test
test: REQUIRE_TESTS = ON
test: build sanitize-build fuzz-build package
	ctest --test-dir "$(BUILD)" --output-on-failure -j $(JOBS)
	ctest --test-dir "$(SANITIZE_BUILD)" --output-on-failure -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) ctest --test-dir "$(FUZZ_BUILD)" --output-on-failure -j $(JOBS)
	tests/install/package-test.sh "$(BUILD)"

# Each fuzz target for FUZZ_SECONDS, one after the other; what they learn
# stays in fuzz/corpus-run/, a crashing input in fuzz/corpus-run/TARGET/crashes/.
fuzz: fuzz-build
	@mkdir -p fuzz/corpus-run
	@for target in $(FUZZ_TARGETS); do \
	  log=fuzz/corpus-run/$$target.log; \
	  echo "== $$target ($(FUZZ_SECONDS) s, log in $$log)"; \
	  FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh "$(FUZZ_BUILD)/fuzz/fuzz_$$target" fuzz/corpus/$$target \
	    fuzz/corpus-run/$$target > $$log 2>&1 || { tail -n 40 $$log; exit 1; }; \
	  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' $$log; \
	done

# The three programs alone, without the test libraries.
demo: deps-demo
	cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build "$(BUILD)" -j $(JOBS) --target tessaly tessaly-setup tessaly-simulate
	tools/demo.sh "$(BUILD)"

# The accuracy study (study/): locally on all cores, or on the machine's
# Slurm cluster. DESIGN is one of study/designs/ (default, jc, models, grid,
# hetero, mid, random, violation); its results go to study/results/DESIGN/ (with
# STUDY_CONFIG, study/results/DESIGN-TAG/). STUDY_CONFIG
# overrides values of the design ("datasets=200 lengths=[100,1000]");
# STUDY_ARGS passes more options to snakemake.
DESIGN ?= default
STUDY_CONFIG ?=
STUDY_ARGS ?=
STUDY_RUN = cd study && snakemake --show-failed-logs $(STUDY_ARGS) --configfile designs/$(DESIGN).yaml \
  --config build="$(abspath $(BUILD))" $(STUDY_CONFIG)

study study-slurm bench: DEPS_SET = test

# One line naming the designs there are, instead of Snakemake's traceback.
DESIGNS = $(sort $(basename $(notdir $(wildcard study/designs/*.yaml))))
study-design:
	$(if $(wildcard study/designs/$(DESIGN).yaml),,$(error no design $(DESIGN) in study/designs/; the designs are: $(DESIGNS)))

study: study-design build
	$(STUDY_RUN) --cores all

study-slurm: study-design build
	$(STUDY_RUN) --profile slurm

# Google Benchmark and the peers (TREE-PUZZLE, FastTree, IQ-TREE) are in
# the test set.
bench: DEPS_SET = test
bench: REQUIRE_TESTS = ON
bench: build
	"$(BUILD)/bench/tessaly-bench"
	bench/whole-run.sh "$(BUILD)"
	bench/peer.sh "$(BUILD)"

clean:
	rm -rf "$(BUILD)" "$(SANITIZE_BUILD)" "$(FUZZ_BUILD)"
