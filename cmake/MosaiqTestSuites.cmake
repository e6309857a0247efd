# One CTest test per GoogleTest suite of a test program.
#
# A test per case would start the program once per case: some 0.1 s of
# start-up each (mostly loading the shared libraries; Xvfb for X11
# programs), which on a small machine costs more than the tests themselves.
# A suite runs in one process instead; a failing case still prints its name
# ("[  FAILED  ] Suite.Case") in the test's output, and
# `<program> --gtest_filter=Suite.Case` runs it alone. Tests hold in any
# order (FreshProcess.h), so cases may share a process.
#
# mosaiq_discover_suites(<target> [TIMEOUT <seconds>] [ENVIRONMENT <vars>]
#                        [PROPERTIES <name> <value> ...])
# Lists the program's suites when CTest starts (again only after the program
# was rebuilt) and adds a test "<target>.<Suite>" for each. TIMEOUT is what
# one case may take: a suite gets it once per case, up to four times. A
# suite whose cases all skip reports as skipped. PROPERTIES take single
# values; lists go in ENVIRONMENT.

set(_MOSAIQ_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The exit code of a run whose cases all skipped (the test main returns it
# when MOSAIQ_SKIPPED_EXIT_CODE asks).
set(_MOSAIQ_SKIPPED_EXIT_CODE 77)

function(mosaiq_discover_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  list(APPEND ARG_ENVIRONMENT MOSAIQ_SKIPPED_EXIT_CODE=${_MOSAIQ_SKIPPED_EXIT_CODE})
  list(JOIN ARG_ENVIRONMENT ";" env)
  set(props "ENVIRONMENT [=[${env}]=] SKIP_RETURN_CODE ${_MOSAIQ_SKIPPED_EXIT_CODE}")
  list(LENGTH ARG_PROPERTIES n)
  math(EXPR odd "${n} % 2")
  if(odd)
    message(FATAL_ERROR "mosaiq_discover_suites(${target}): PROPERTIES need a value each")
  endif()
  set(i 0)
  while(i LESS n)
    math(EXPR v "${i} + 1")
    list(GET ARG_PROPERTIES ${i} name)
    list(GET ARG_PROPERTIES ${v} value)
    string(APPEND props " ${name} [=[${value}]=]")
    math(EXPR i "${i} + 2")
  endwhile()

  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(tests_file ${base}_suites.cmake)
  set(exe $<TARGET_FILE:${target}>)
  file(GENERATE OUTPUT ${base}_suites_include.cmake CONTENT
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${tests_file}]==]
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${exe}]==]
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\"
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${_MOSAIQ_TEST_SUITES_SCRIPT}]==])
    include([==[${_MOSAIQ_TEST_SUITES_SCRIPT}]==])
    _mosaiq_write_suite_tests([==[${target}]==] [==[${exe}]==] [==[${tests_file}]==]
      [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${ARG_TIMEOUT} [==[${props}]==])
  endif()
  if(EXISTS [==[${tests_file}]==])
    include([==[${tests_file}]==])
  endif()
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()

# Runs inside CTest: lists the program's cases and writes the tests of its
# suites to tests_file. A program that cannot list its cases gets one test
# that tries again, so the failure shows in the run instead of ending it.
function(_mosaiq_write_suite_tests target exe tests_file workdir timeout props)
  file(REMOVE ${tests_file})
  execute_process(COMMAND ${exe} --gtest_list_tests
    WORKING_DIRECTORY ${workdir}
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    add_test(${target}_list ${exe} --gtest_list_tests)
    return()
  endif()

  # Parameter comments ("  # GetParam() = ...") may hold any character.
  string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line ${lines})
    if(line MATCHES "^([^ \t]+)\\.$")
      set(suite ${CMAKE_MATCH_1})
      list(APPEND suites ${suite})
      set(cases_${suite} 0)
      set(enabled_${suite} 0)
    elseif(suite AND line MATCHES "^[ \t]+([^ \t]+)$")
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
        math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(text "")
  foreach(suite ${suites})
    set(n ${enabled_${suite}})
    if(n GREATER 4)
      set(n 4)
    elseif(n LESS 1)
      set(n 1)
    endif()
    math(EXPR seconds "${timeout} * ${n}")
    # Named after the program too: suites of one name live in several.
    set(name ${target}.${suite})
    string(APPEND text
      "add_test([==[${name}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
      " TIMEOUT ${seconds} ${props}")
    if(enabled_${suite} EQUAL 0)
      string(APPEND text " DISABLED TRUE")
    endif()
    string(APPEND text ")\n")
  endforeach()
  file(WRITE ${tests_file} "${text}")
endfunction()
