# mosaiq_add_tests(<library> [GUI] [HTTP])
# One test program per tests/*Test.cpp beside the calling CMakeLists, linked
# against <library> and the hermetic test main (the GUI one when asked); HTTP
# adds the loopback server, test certificates and nginx peer (mosaiq_testhttp).
# For each tests/<Name>Test.cpp the variable <library>_<Name>Test names the
# program that holds it; settings of one test's program go through it
# (target_link_libraries(${gallery_store_GalleryTextTest} ...)).
function(mosaiq_add_tests library)
  if(NOT MOSAIQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI;HTTP" "" "LIBS" ${ARGN})
  set(main mosaiq_testmain)
  if(ARG_GUI)
    set(main mosaiq_testmain_gui)
  endif()
  if(ARG_HTTP)
    list(APPEND ARG_LIBS mosaiq_testhttp)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${library}_${name})
    set(${library}_${name} ${exe} PARENT_SCOPE)
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${library} ${ARG_LIBS} ${main} GTest::gmock)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen"
                 TIMEOUT 120)
  endforeach()
endfunction()

# mosaiq_add_library(<name> [QT <components>] [LIBS <libs>])
# A static library of src/*.cpp with its public headers in include/.
function(mosaiq_add_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()
