# A picture of the browse view in build/screenshots/, under the label
# "screenshots" (ctest -L screenshots).
if(MOSAIQ_BUILD_TESTS)
  add_executable(gallery_browse_BrowseDisplayScreenshot ${CMAKE_CURRENT_SOURCE_DIR}/tests/BrowseDisplayScreenshot.cpp)
  target_link_libraries(gallery_browse_BrowseDisplayScreenshot PRIVATE
    gallery_browse gallery_store_testsupport mosaiq_testdraw mosaiq_testmain_gui Qt5::Widgets GTest::gmock)
  target_include_directories(gallery_browse_BrowseDisplayScreenshot PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/gallery/store/src ${PROJECT_SOURCE_DIR}/gallery/store/tests)
  target_compile_definitions(gallery_browse_BrowseDisplayScreenshot PRIVATE
    MOSAIQ_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")
  add_test(NAME gallery_browse_screenshot COMMAND gallery_browse_BrowseDisplayScreenshot)
  set_tests_properties(gallery_browse_screenshot PROPERTIES LABELS screenshots
    ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()
