# The engine built the way engine-testing frameworks build engines:
#
#   make -j EXE=<name> CXX=<compiler>
#
# leaves the Release engine <name> (trevask by default) at the top of the
# tree. CMake does the building, in a folder of its own under build/ for
# each compiler, with the tests left out; only the engine is built (not the
# developer tool, nor the default opening book, which the engine does not
# need to play or to run `bench`). Nothing is downloaded. The jobs of -j go
# through to CMake's own make, and CMAKE_OPTIONS adds options of the
# project's CMakeLists.txt (e.g. CMAKE_OPTIONS=-DTREVASK_SANITIZE=address).
#
#   make -j pgo EXE=<name> CXX=<compiler>
#
# builds the same engine profile-guided (-DTREVASK_PGO=ON: an instrumented
# build runs `trevask bench` first), in a folder of its own, and leaves it as
# <name> likewise. See the README's Speed section for what it measured.

EXE ?= trevask
CMAKE ?= cmake
BUILD_TYPE ?= Release
CMAKE_OPTIONS ?=
# make's own default compilers are g++ and cc; CXX and CC given on the
# command line or in the environment take their place.
BUILD_DIR ?= build/make-$(notdir $(firstword $(CXX)))
PGO_BUILD_DIR ?= build/make-pgo-$(notdir $(firstword $(CXX)))

.PHONY: all pgo clean FORCE
all: $(EXE)

# Configured every time (a second or two, nothing compiled) so that a change
# of compiler options is always taken up; the '+' lets the build share
# make's job slots.
define build_engine
	$(CMAKE) -S . -B $(1) -G "Unix Makefiles" --no-warn-unused-cli \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER="$(CXX)" -DCMAKE_C_COMPILER="$(CC)" $(2) $(CMAKE_OPTIONS)
	+$(CMAKE) --build $(1) --target trevask
	cp -f $(1)/trevask $(EXE)
endef

$(EXE): FORCE
	$(call build_engine,$(BUILD_DIR),-DTREVASK_PGO=OFF)

pgo: FORCE
	$(call build_engine,$(PGO_BUILD_DIR),-DTREVASK_PGO=ON)

FORCE:

clean:
	rm -rf build/make-*
	rm -f $(EXE)
