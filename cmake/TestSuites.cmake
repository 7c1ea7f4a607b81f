# Registers a GoogleTest program with CTest as one test per test suite (fixture), not one per
# test case: each test is a process of its own, and under the address sanitizer starting the
# process costs more than most tests do, so a suite runs its cases in one process. The list is
# taken from the program after each build, as gtest_discover_tests does.
# COST makes CTest start the program's tests before those of lower cost (until it has timed them).
# The suites whose names match OWN_DISPLAY start an X server of their own and take no lock.
#   vq2_add_test_suites(TARGET WORKING_DIRECTORY dir [RESOURCE_LOCK name] [COST n] [OWN_DISPLAY regex])
function(vq2_add_test_suites target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;RESOURCE_LOCK;COST;OWN_DISPLAY" "" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "TEST_PROGRAM=$<TARGET_FILE:${target}>"
      -D "TEST_TARGET=${target}"
      -D "OUTPUT_FILE=${list_file}"
      -D "WORKING_DIRECTORY=${ARG_WORKING_DIRECTORY}"
      -D "RESOURCE_LOCK=${ARG_RESOURCE_LOCK}"
      -D "COST=${ARG_COST}"
      -D "OWN_DISPLAY=${ARG_OWN_DISPLAY}"
      -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
