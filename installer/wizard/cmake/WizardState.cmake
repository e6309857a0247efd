# The tree tests sit a model tester on each model and read the example set.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
foreach(test WizardTreeTest)
  if(TARGET installer_wizard_${test})
    target_link_libraries(installer_wizard_${test} PRIVATE Qt5::Test)
    target_compile_definitions(installer_wizard_${test} PRIVATE
      MOSAIQ_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  endif()
endforeach()
