# The dialog tests read the example gallery set from the source tree; the
# progress tests check the private placement helper.
foreach(test AboutTest ProgressDlgTest WaitForCDDlgTest PathSelectorTest WizardWindowsTest)
  if(DEFINED installer_wizard_${test})
    target_compile_definitions(${installer_wizard_${test}} PRIVATE
      MOSAIQ_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
    target_include_directories(${installer_wizard_${test}} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endforeach()

# Pictures of the dialogs in build/screenshots/, under the label
# "screenshots" (ctest -L screenshots).
if(MOSAIQ_BUILD_TESTS)
  add_executable(installer_wizard_DialogScreenshots ${CMAKE_CURRENT_SOURCE_DIR}/tests/DialogScreenshots.cpp)
  set(installer_wizard_DialogScreenshots installer_wizard_DialogScreenshots)
  mosaiq_test_code(installer_wizard_DialogScreenshots)
  target_link_libraries(installer_wizard_DialogScreenshots PRIVATE
    installer_wizard mosaiq_testmain_gui GTest::gmock)
  target_include_directories(installer_wizard_DialogScreenshots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(installer_wizard_DialogScreenshots PRIVATE
    MOSAIQ_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
    MOSAIQ_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")
  add_test(NAME installer_wizard_screenshots COMMAND installer_wizard_DialogScreenshots)
  set_tests_properties(installer_wizard_screenshots PROPERTIES LABELS screenshots
    ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()
