# Thin front end over CMake. `make demo` and `make test` are all a new user needs.
BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps build test demo bench clean study study-slurm

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	tools/demo.sh $(BUILD)

# The accuracy study (study/): locally on all cores, or on the machine's
# Slurm cluster. STUDY_CONFIG overrides values of study/config.yaml
# ("datasets=200 lengths=[100,1000]"); STUDY_ARGS passes more options to
# snakemake.
STUDY_CONFIG ?=
STUDY_ARGS ?=
STUDY_RUN = cd study && snakemake --show-failed-logs $(STUDY_ARGS) --config build=$(abspath $(BUILD)) $(STUDY_CONFIG)

study: build
	$(STUDY_RUN) --cores all

study-slurm: build
	$(STUDY_RUN) --profile slurm

bench: build
	$(BUILD)/bench/tessaly-bench

clean:
	rm -rf $(BUILD)
