# Run after a unit-test program is linked (cmake -P): lists the program's tests and writes the
# CTest file that runs it once per test suite, `--gtest_filter=<suite>.*`, under the test name
# `<program>:<suite>`. One process per suite instead of one per test: a sanitized process takes
# a good part of a second to start and end, more than most tests take.
#   PROGRAM            the target name
#   EXECUTABLE         the program
#   ENVIRONMENT        the tests' environment (a list of NAME=value)
#   WORKING_DIRECTORY  where the tests run
#   OUTPUT             the CTest file to write
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite's line is its name and a dot, then perhaps a comment (the type of a typed suite); the
# lines of its tests are indented. Comments go first: they may hold any character.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." suites "${listing}")

set(script "")
set(count 0)
foreach(suite ${suites})
  string(STRIP "${suite}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  # gtest itself skips disabled suites.
  if(suite MATCHES "^DISABLED_|/DISABLED_")
    continue()
  endif()
  set(name "${PROGRAM}:${suite}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[unit;${PROGRAM}]==])\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  string(APPEND script "add_test([==[${PROGRAM}:NO_TESTS]==] ${PROGRAM}_LISTS_NO_TESTS)\n")
endif()
file(WRITE ${OUTPUT} "${script}")
