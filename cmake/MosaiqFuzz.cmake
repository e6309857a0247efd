# MOSAIQ_FUZZ: every fuzz target becomes a libFuzzer program (clang only),
# with the whole build instrumented for coverage, AddressSanitizer and UBSan.
# Without it each target is an ordinary test that replays its seed corpus.
option(MOSAIQ_FUZZ "Build the fuzz targets as libFuzzer programs (clang only)" OFF)

if(MOSAIQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MOSAIQ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(MOSAIQ_SANITIZE)
    message(FATAL_ERROR "MOSAIQ_FUZZ brings its own sanitizers: leave MOSAIQ_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  message(STATUS "Fuzz build: libFuzzer with address,undefined")
endif()

# mosaiq_add_fuzzer(<Name> SOURCES <files> [LIBS <libs>] [CORPUS <folder>])
# The fuzz target fuzz_<Name>: the sources define LLVMFuzzerTestOneInput.
# With MOSAIQ_FUZZ it is a libFuzzer program (scripts/fuzz <Name> SECONDS);
# otherwise a program that feeds it every file of its seed corpus
# (default: corpus/<Name> beside the calling CMakeLists), run by CTest as
# fuzz_<Name>.
function(mosaiq_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT MOSAIQ_FUZZ AND NOT MOSAIQ_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  set(exe fuzz_${name})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} mosaiq_fuzzsupport)
  if(MOSAIQ_FUZZ)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${exe} PRIVATE mosaiq_fuzzreplay)
    mosaiq_test_code(${exe})
    add_test(NAME ${exe} COMMAND ${exe} ${ARG_CORPUS})
    set_tests_properties(${exe} PROPERTIES TIMEOUT 300
      ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
