# The dialog tests read the example gallery set from the source tree; the
# progress tests check the private placement helper.
foreach(test AboutTest ProgressDlgTest WaitForCDDlgTest PathSelectorTest)
  if(TARGET installer_wizard_${test})
    target_compile_definitions(installer_wizard_${test} PRIVATE
      MOSAIQ_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
    target_include_directories(installer_wizard_${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endforeach()
