# Run after a unit-test program is linked (cmake -P): lists the program's tests and writes the
# CTest file that runs them. The suites run together, several in one process,
# `--gtest_filter=<suite>.*:<suite>.*...`, under the test name `<program>:<suite>,<suite>...`,
# in the order the program lists them, until their seconds (from COSTS, CTest's cost file that
# starts a new tree: testing/test-costs.txt; half a second for a suite it does not name) would
# pass kBudget; a suite of kBudget seconds or more runs alone, `--gtest_filter=<suite>.*`, under
# `<program>:<suite>`. A sanitized process takes a good part of a second to start and end, more
# than most suites take: one process per suite, the starts were about a fifth of the unit tests'
# processor time. Every test still starts in a fresh user folder (testing/test_main.cpp).
#   PROGRAM            the target name
#   EXECUTABLE         the program
#   ENVIRONMENT        the tests' environment (a list of NAME=value)
#   WORKING_DIRECTORY  where the tests run
#   OUTPUT             the CTest file to write
#   COSTS              the cost file (optional: without it the suites are counted at the default)
#   SUITE_PER_PROCESS  true: every suite runs alone (suites that leave state to the process)
cmake_minimum_required(VERSION 3.25)

# Listing allocates little and frees it at exit: the leak scan there found nothing and took about
# a quarter of each listing's processor time.
set(listing_environment ${ENVIRONMENT})
list(TRANSFORM listing_environment APPEND ":detect_leaks=0" REGEX "^ASAN_OPTIONS=")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${listing_environment} ${EXECUTABLE} --gtest_list_tests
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

# The seconds of each suite the cost file names (a line of several suites shares its seconds
# among them), as variables cost_<suite>; in tenths of a second, as CMake counts in integers.
set(kBudget 80)
set(kDefault 5)
# A batch's name stays within this many characters: CTest pads every line of its report to the
# longest name.
set(kNameLength 120)
if(SUITE_PER_PROCESS)
  set(kBudget 0)
endif()
if(DEFINED COSTS AND EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" cost_lines REGEX "^${PROGRAM}:")
  foreach(line ${cost_lines})
    if(NOT line MATCHES "^${PROGRAM}:([^ ]+) [0-9]+ ([0-9]+)(\\.([0-9]))?")
      continue()
    endif()
    set(names "${CMAKE_MATCH_1}")
    set(tenths "${CMAKE_MATCH_2}${CMAKE_MATCH_4}")
    if(NOT CMAKE_MATCH_4 MATCHES "^[0-9]$")
      set(tenths "${CMAKE_MATCH_2}0")
    endif()
    string(REPLACE "," ";" names "${names}")
    list(LENGTH names shared)
    math(EXPR tenths "${tenths} / ${shared}")
    foreach(name ${names})
      set("cost_${name}" ${tenths})
    endforeach()
  endforeach()
endif()

set(script "")
set(count 0)
# add_suites(<name> <filter>): one CTest test.
macro(add_suites name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[unit;${PROGRAM}]==])\n")
  math(EXPR count "${count} + 1")
endmacro()
set(batch "")
set(batch_tenths 0)
macro(add_batch)
  if(batch)
    list(JOIN batch "," batch_name)
    list(TRANSFORM batch APPEND ".*" OUTPUT_VARIABLE batch_filter)
    list(JOIN batch_filter ":" batch_filter)
    add_suites("${PROGRAM}:${batch_name}" "${batch_filter}")
    set(batch "")
    set(batch_tenths 0)
  endif()
endmacro()
foreach(suite ${suites})
  string(STRIP "${suite}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  # gtest itself skips disabled suites.
  if(suite MATCHES "^DISABLED_|/DISABLED_")
    continue()
  endif()
  set(tenths ${kDefault})
  if(DEFINED "cost_${suite}")
    set(tenths ${cost_${suite}})
  endif()
  if(tenths GREATER_EQUAL kBudget)
    add_suites("${PROGRAM}:${suite}" "${suite}.*")
    continue()
  endif()
  math(EXPR after "${batch_tenths} + ${tenths}")
  list(JOIN batch "," joined)
  string(LENGTH "${PROGRAM}:${joined},${suite}" name_length)
  if(after GREATER kBudget OR name_length GREATER kNameLength)
    add_batch()
  endif()
  list(APPEND batch "${suite}")
  math(EXPR batch_tenths "${batch_tenths} + ${tenths}")
endforeach()
add_batch()
if(count EQUAL 0)
  string(APPEND script "add_test([==[${PROGRAM}:NO_TESTS]==] ${PROGRAM}_LISTS_NO_TESTS)\n")
endif()
file(WRITE ${OUTPUT} "${script}")
