# The main window and chooser tests drive the real controller on a source
# the example-source builder makes, with clicks and keys from Qt Test; the
# screenshot program draws the main window the same way. The tree tests sit
# a model tester on each model and read the example set.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
foreach(test MainWindowTest GalleryChooserTest WizardRoadTest WizardTreeTest)
  if(DEFINED installer_wizard_${test})
    target_link_libraries(${installer_wizard_${test}} PRIVATE Qt5::Test)
    target_compile_definitions(${installer_wizard_${test}} PRIVATE
      MOSAIQ_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  endif()
endforeach()
if(TARGET installer_wizard_DialogScreenshots)
  target_link_libraries(installer_wizard_DialogScreenshots PRIVATE Qt5::Test mosaiq_testhttp)
endif()
