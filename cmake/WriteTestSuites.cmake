# Run by ostrel_add_test_suites (TestSuites.cmake) after a test executable is
# linked: lists its cases and writes the CTest file that registers one test per
# suite.
#
# Inputs (-D): executable, ctest_file, label,
# environment (NAME=value pairs for every test, separated by "|").

execute_process(COMMAND ${executable} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${executable} --gtest_list_tests failed (${status}): ${errors}")
endif()

# The listing: a suite line "Suite." (parameterised ones "Prefix/Suite."), then
# its cases indented by two spaces; a line may end in a "  # GetParam() = ..."
# comment.
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "|" ";" environment "${environment}")
set(script "# Written by cmake/WriteTestSuites.cmake from ${executable} --gtest_list_tests\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${label}]==] ENVIRONMENT [==[${environment}]==])\n")
  endif()
endforeach()
file(WRITE ${ctest_file} "${script}")
