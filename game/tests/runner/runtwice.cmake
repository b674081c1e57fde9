# Runs jxrunner twice, each time in a fresh user folder of its own, and compares what the two
# runs recorded: the same calls and the same game time. When both runs skip (code 77) the script
# ends quietly after their message, which CTest's skip expression finds.
#   cmake -D RUNNER=<program> -D WORK=<folder> -D "ARGS=<arguments>" -P runtwice.cmake
foreach(run a b)
  file(REMOVE_RECURSE ${WORK}/${run})
  file(MAKE_DIRECTORY ${WORK}/${run}/home)
  separate_arguments(args UNIX_COMMAND "${ARGS}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env JX_HOME=${WORK}/${run}/home
      ${RUNNER} ${args} --record ${WORK}/${run}/record.txt
    RESULT_VARIABLE result_${run}
    OUTPUT_VARIABLE output_${run}
    ERROR_VARIABLE errors_${run})
  message("run ${run}: exit ${result_${run}}\n${output_${run}}${errors_${run}}")
endforeach()
if(result_a EQUAL 77 AND result_b EQUAL 77)
  return()
endif()
if(NOT result_a EQUAL 0 OR NOT result_b EQUAL 0)
  message(FATAL_ERROR "jxrunner failed: ${result_a} and ${result_b}")
endif()
file(READ ${WORK}/a/record.txt record_a)
file(READ ${WORK}/b/record.txt record_b)
if(NOT record_a STREQUAL record_b)
  message(FATAL_ERROR "the two runs recorded different calls or game times: compare "
    "${WORK}/a/record.txt with ${WORK}/b/record.txt")
endif()
string(LENGTH "${record_a}" length)
message("the two runs recorded the same ${length} bytes")
