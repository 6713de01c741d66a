# ostrel_add_test_suites(<target> LABEL <label> [ENVIRONMENT <NAME=value>...])
#
# Registers a GoogleTest executable with CTest as one test per suite, so that
# a run starts one process per suite instead of one per case (starting the
# executable costs far more than most of its cases). `ctest -R Suite` runs one
# suite; `--gtest_filter` on the executable runs one case; a failing run names
# its failing cases in its output.
#
# Every suite runs in a process of its own, as the graphics suites need: a
# suite that opens the program's window holds it until the process ends.
#
# The cases are listed after every link, as gtest_discover_tests does, into a
# file that CTest includes; before the first link a placeholder test fails and
# says so.
function(ostrel_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "ENVIRONMENT")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  # A list cannot pass through the command line of a custom command intact.
  string(REPLACE ";" "|" environment "${arg_ENVIRONMENT}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "executable=$<TARGET_FILE:${target}>"
      -D "ctest_file=${ctest_file}"
      -D "label=${arg_LABEL}"
      -D "environment=${environment}"
      -P ${CMAKE_SOURCE_DIR}/cmake/WriteTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "  set_tests_properties([==[${target}_NOT_BUILT]==] PROPERTIES LABELS [==[${arg_LABEL}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
