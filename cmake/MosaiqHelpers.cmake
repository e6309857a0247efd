# Build helpers shared by every library folder.
#
# Two levers keep the build short on a small machine:
# - Libraries compile in batches: up to MOSAIQ_UNITY_BATCH_SIZE of a
#   library's .cpp files are included by one generated file, so the heavy
#   headers (Qt, Boost, Xerces) are parsed once per batch, not once per file.
#   Inside one library no two .cpp files may define the same name at file
#   scope (scripts/check-batch-names lists them); a file that cannot share a
#   batch sets the source property MOSAIQ_NO_UNITY.
# - Test programs hold up to MOSAIQ_TEST_BATCH_SIZE test files each. Each
#   file is wrapped in a namespace of its own, and CTest runs each test
#   suite in a process of its own (MosaiqTestSuites.cmake).
# The generated files include the sources by relative paths, so a clone in
# another folder hits the compiler cache of an earlier build.

option(MOSAIQ_UNITY_BUILD "Compile each library's sources in batches" ON)
set(MOSAIQ_UNITY_BATCH_SIZE 8 CACHE STRING "Library sources per batch")
set(MOSAIQ_TEST_BATCH_SIZE 8 CACHE STRING "Test files per test program (1: one program per file)")

# Test programs' own code needs no optimisation and only line tables: it is
# most of the build's compile time otherwise. Debug builds keep full -g.
set(MOSAIQ_TEST_CODE_FLAGS "-O0;-g1" CACHE STRING
  "Compile options for the test, fuzz-replay and screenshot programs' own code in optimised builds")

# mosaiq_test_code(<target>): the test code flags for a test-like program.
function(mosaiq_test_code target)
  if(MOSAIQ_TEST_CODE_FLAGS)
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<CONFIG:Debug>>:${MOSAIQ_TEST_CODE_FLAGS}>")
  endif()
endfunction()

# mosaiq_add_screenshot(<target> <source> <test> LIBS ... [INCLUDES ...]): a
# program that paints into build/screenshots/, run offscreen as CTest test
# <test> with the label "screenshots" (ctest -L screenshots).
function(mosaiq_add_screenshot target source test)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  if(NOT MOSAIQ_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} mosaiq_testmain_gui GTest::gmock)
  if(ARG_INCLUDES)
    target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  endif()
  mosaiq_test_code(${target})
  target_compile_definitions(${target} PRIVATE
    MOSAIQ_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")
  add_test(NAME ${test} COMMAND ${target})
  set_tests_properties(${test} PROPERTIES LABELS screenshots
    ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# Writes <file> only when its text changed, so a re-run of CMake rebuilds
# nothing that did not change.
function(_mosaiq_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# Whether any of the files holds a class moc must see.
function(_mosaiq_needs_moc out)
  set(found OFF)
  foreach(f ${ARGN})
    file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(hits)
      set(found ON)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# mosaiq_add_tests(<library> [GUI] [X11] [HTTP] [LIBS <libs>] [ALONE <names>]
#                  [FOLDERS <folders>])
# Test programs for the tests/*Test.cpp beside the calling CMakeLists (in
# each of FOLDERS when given, batched together), linked
# against <library> and the hermetic test main (the GUI one when asked; X11:
# the GUI one on a private Xvfb with the xcb platform, offscreen without it); HTTP
# adds the loopback server, test certificates and nginx peer (mosaiq_testhttp).
# ALONE names test files (NameTest) that keep a program of their own; so
# does a file that defines GoogleTest printers (operator<< or PrintTo) or
# replaces the global operator new.
# For each tests/<Name>Test.cpp the variable <library>_<Name>Test names the
# program that holds it; settings of one test's program go through it
# (target_link_libraries(${gallery_store_GalleryTextTest} ...)).
# Test files of one library share programs: fixture names must differ
# between them, and a shared test header's namespace is not reopened.
function(mosaiq_add_tests library)
  if(NOT MOSAIQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI;X11;HTTP" "" "LIBS;ALONE;FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(testdirs "")
  set(tests "")
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tests ABSOLUTE)
    list(APPEND testdirs ${dir})
    file(GLOB folder_tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
    list(APPEND tests ${folder_tests})
  endforeach()
  set(main mosaiq_testmain)
  if(ARG_GUI)
    set(main mosaiq_testmain_gui)
  endif()
  if(ARG_X11)
    set(main mosaiq_testmain_x11)
  endif()
  if(ARG_HTTP)
    list(APPEND ARG_LIBS mosaiq_testhttp)
  endif()
  list(SORT tests)

  # Group the files: ALONE ones get a group each, the rest share groups.
  set(groups "")
  set(shared "")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    # Printers of the library's own types must stay at global scope, where
    # GoogleTest's lookup finds them, and a replaced operator new would count
    # every test's allocations: such a file keeps its own program.
    file(STRINGS ${src} printers LIMIT_COUNT 1
      REGEX "^(inline +)?(std::ostream *& *operator<<|void +PrintTo|void *\\* *operator +new|void +operator +delete) *[[(]")
    if(name IN_LIST ARG_ALONE OR printers OR MOSAIQ_TEST_BATCH_SIZE LESS_EQUAL 1)
      list(APPEND groups ${name})
      set(files_${name} ${src})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  list(LENGTH shared count)
  set(i 0)
  # Numbered on from an earlier call for the same library (a library whose
  # folders each have tests).
  get_property(n GLOBAL PROPERTY MOSAIQ_TEST_PROGRAMS_${library})
  # Not if(NOT n): if() reads "n" as the false constant N.
  if("${n}" STREQUAL "")
    set(n 0)
  endif()
  while(i LESS count)
    math(EXPR n "${n} + 1")
    set(group tests${n})
    list(APPEND groups ${group})
    set(files_${group} "")
    set(j 0)
    while(j LESS MOSAIQ_TEST_BATCH_SIZE AND i LESS count)
      list(GET shared ${i} src)
      list(APPEND files_${group} ${src})
      math(EXPR i "${i} + 1")
      math(EXPR j "${j} + 1")
    endwhile()
  endwhile()

  set_property(GLOBAL PROPERTY MOSAIQ_TEST_PROGRAMS_${library} ${n})
  set(batchdir ${CMAKE_CURRENT_BINARY_DIR}/${library}_testbatches)
  foreach(group ${groups})
    set(exe ${library}_${group})
    set(files ${files_${group}})
    list(LENGTH files nfiles)
    if(nfiles EQUAL 1 AND NOT group MATCHES "^tests[0-9]+$")
      add_executable(${exe} ${files})
    else()
      _mosaiq_test_batch_text(text ${batchdir} ${files})
      set(batch ${batchdir}/${exe}.cpp)
      _mosaiq_write_if_changed(${batch} "${text}")
      # The batch's head lists the files' includes: a file that gains one
      # must make CMake write the batch again, or the new header would be
      # read inside the file's namespace.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
      add_executable(${exe} ${batch})
      # Each file's helpers live in its own namespace, so types with
      # internal linkage in members are expected there.
      target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    _mosaiq_needs_moc(moc ${files})
    if(moc)
      set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    endif()
    foreach(src ${files})
      get_filename_component(name ${src} NAME_WE)
      set(${library}_${name} ${exe} PARENT_SCOPE)
    endforeach()
    target_link_libraries(${exe} PRIVATE ${library} ${ARG_LIBS} ${main} GTest::gmock)
    target_include_directories(${exe} PRIVATE ${testdirs})
    mosaiq_test_code(${exe})
    mosaiq_discover_suites(${exe} TIMEOUT 120
      ENVIRONMENT LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen)
  endforeach()
endfunction()

# The text of one test batch: every #include line of the files first (so
# headers are included once, at global scope), then each file inside a
# namespace of its own, with the macros it defined undone after it.
function(_mosaiq_test_batch_text out batchdir)
  set(head "// Generated by mosaiq_add_tests: test files built as one program.\n")
  set(body "")
  set(seen "")
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${batchdir} ${src})
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*(include|define)[ \t]")
    set(undefs "")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(inc ${CMAKE_MATCH_1})
        if(line MATCHES "\"" AND EXISTS ${dir}/${inc})
          # A header beside the test file: named from the batch's folder.
          get_filename_component(inc ${dir}/${inc} ABSOLUTE)
          file(RELATIVE_PATH increl ${batchdir} ${inc})
          set(line "#include \"${increl}\"")
        endif()
        if(NOT inc IN_LIST seen)
          list(APPEND seen ${inc})
          string(STRIP "${line}" line)
          string(APPEND head "${line}\n")
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
        string(APPEND undefs "#undef ${CMAKE_MATCH_1}\n")
      endif()
    endforeach()
    string(APPEND body "namespace mosaiq_test_${name} {\n#include \"${rel}\"\n}\n${undefs}")
  endforeach()
  set(${out} "${head}${body}" PARENT_SCOPE)
endfunction()

# mosaiq_add_library(<name> [FOLDERS <folders>])
# A static library of src/*.cpp with its public headers in include/. With
# FOLDERS, one library of several folders that each have include/ and src/
# (folders that call each other both ways); found by globs, so new files
# join the batches without edits.
function(mosaiq_add_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(srcs "")
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    file(GLOB_RECURSE folder_srcs CONFIGURE_DEPENDS
      ${dir}/src/*.cpp ${dir}/src/*.h ${dir}/include/*.h)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    target_include_directories(${name}
      PUBLIC ${dir}/include
      PRIVATE ${dir}/src)
  endforeach()
  _mosaiq_needs_moc(moc ${srcs})
  if(moc)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(MOSAIQ_UNITY_BUILD)
    # Batched once the folder's CMakeLists is read, so that sources added
    # to the library after this call are batched too.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL _mosaiq_batch_library [[${name}]])")
  endif()
endfunction()

function(_mosaiq_batch_library target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(batchdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  set(batched "")
  foreach(s ${srcs})
    if(NOT s MATCHES "\\.cpp$" OR s MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${s})
      set(s ${srcdir}/${s})
    endif()
    get_source_file_property(alone ${s} MOSAIQ_NO_UNITY)
    if(alone)
      continue()
    endif()
    list(APPEND batched ${s})
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batched)
  set(batches "")
  set(text "")
  set(i 0)
  set(n 0)
  foreach(s ${batched})
    file(RELATIVE_PATH rel ${batchdir} ${s})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR i "${i} + 1")
    if(i EQUAL MOSAIQ_UNITY_BATCH_SIZE)
      set(file ${batchdir}/${target}_${n}.cpp)
      _mosaiq_write_if_changed(${file} "${text}")
      list(APPEND batches ${file})
      set(text "")
      set(i 0)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  if(i GREATER 0)
    set(file ${batchdir}/${target}_${n}.cpp)
    _mosaiq_write_if_changed(${file} "${text}")
    list(APPEND batches ${file})
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  # A class of one file with a member of that file's anonymous namespace is
  # expected in a batch; GCC would warn that it is not the main file's.
  set_source_files_properties(${batches} PROPERTIES
    COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_sources(${target} PRIVATE ${batches})
endfunction()
