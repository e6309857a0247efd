# Compiler cache, linker and debug-information settings that make a build
# cheaper without changing what it builds.

# The compiler cache, keyed on paths relative to the checkout, so that a
# clone in another folder (a CI run after a developer's build) hits the
# cache of the earlier build. Its statistics of this build go to
# ccache-stats.log in the build folder, which scripts/test sums up.
option(MOSAIQ_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(MOSAIQ_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_mosaiq_launcher /usr/bin/env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_STATSLOG=${PROJECT_BINARY_DIR}/ccache-stats.log
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_mosaiq_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_mosaiq_launcher})
endif()

# The linker: mold, else lld, else the compiler's default. Links of the
# test programs against large static libraries with debug information were
# a large share of the build with ld.bfd.
set(MOSAIQ_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, gold or bfd); empty picks mold, then lld")
if(NOT MOSAIQ_LINKER)
  find_program(MOSAIQ_MOLD mold)
  find_program(MOSAIQ_LLD ld.lld)
  if(MOSAIQ_MOLD)
    set(_mosaiq_ld mold)
  elseif(MOSAIQ_LLD)
    set(_mosaiq_ld lld)
  endif()
else()
  set(_mosaiq_ld ${MOSAIQ_LINKER})
endif()
if(_mosaiq_ld AND NOT _mosaiq_ld STREQUAL "bfd")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${_mosaiq_ld})
  check_cxx_source_compiles("int main() { return 0; }" MOSAIQ_LINKER_${_mosaiq_ld}_WORKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(MOSAIQ_LINKER_${_mosaiq_ld}_WORKS)
    add_link_options(-fuse-ld=${_mosaiq_ld})
    message(STATUS "Linker: ${_mosaiq_ld}")
  endif()
endif()

# Optimised builds keep line tables only (-g1): backtraces, sanitizer and
# valgrind reports still name file and line, while compiling the libraries
# and linking every program against them take much less. Locals and types
# for a debugger: -DMOSAIQ_DEBUG_LEVEL=2. Debug builds keep full -g.
set(MOSAIQ_DEBUG_LEVEL 1 CACHE STRING
  "Debug information of RelWithDebInfo builds (-g<level>; 1: line tables, 2: locals and types too)")
if(MOSAIQ_DEBUG_LEVEL AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g${MOSAIQ_DEBUG_LEVEL}>")
endif()

# Debug information beside the objects (-gsplit-dwarf) would spare the
# linker copying it, but valgrind 3.19, which the memcheck tests run, cannot
# read such programs; with mold the copy is cheap. Off unless asked for.
option(MOSAIQ_SPLIT_DWARF "Keep debug information beside the objects (-gsplit-dwarf)" OFF)
if(MOSAIQ_SPLIT_DWARF AND NOT MOSAIQ_SANITIZE AND NOT MOSAIQ_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-gsplit-dwarf)
endif()
