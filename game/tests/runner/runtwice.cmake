# Runs jxrunner twice, each time in a fresh user folder of its own and from a folder of its own
# (its record and picture named relative to it), and compares what the two runs recorded: the
# same calls and the same game time, and (when the runs show a level) the same picture of its
# running frame. The second run may take other arguments and environment
# (ARGS_B, ENV_B: say a run without a sound device), which must change neither. A second run
# that may record other calls (say one that draws every frame twice) is compared on the lines
# that match COMPARE only (the world checksums, the tanks' lines). When both runs skip (code
# 77) the script ends quietly after their message, which CTest's skip expression finds.
# ONCE=1 runs the first run alone: a scene whose second run would only repeat it (its runner
# checks its own record and pictures; the paths whose second run differs check that the world
# runs the same twice), which saves the test run a whole scene's time.
# FIRST=<folder> takes the first run from that folder (a run of ARGS made once, by a test the
# others require: CTest's fixture), so tests whose second runs differ share one first run.
#   cmake -D RUNNER=<program> -D WORK=<folder> -D "ARGS=<arguments>"
#         [-D "ARGS_B=<arguments>"] [-D "ENV_B=<VAR=value;...>"] [-D "COMPARE=<regex>"]
#         [-D ONCE=1 | -D FIRST=<folder of a first run>] -P runtwice.cmake
if(NOT DEFINED ARGS_B)
  set(ARGS_B "${ARGS}")
endif()
set(runs a b)
set(first ${WORK}/a)
if(ONCE)
  set(runs a)
elseif(DEFINED FIRST)
  set(runs b)
  set(first ${FIRST})
  set(result_a 0)
endif()
foreach(run ${runs})
  file(REMOVE_RECURSE ${WORK}/${run})
  file(MAKE_DIRECTORY ${WORK}/${run}/home)
  if(run STREQUAL "a")
    separate_arguments(args UNIX_COMMAND "${ARGS}")
    set(env "")
  else()
    separate_arguments(args UNIX_COMMAND "${ARGS_B}")
    set(env ${ENV_B})
  endif()
  # Run from the run's folder, with paths relative to it: the runner takes them from there.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env JX_HOME=${WORK}/${run}/home ${env}
      ${RUNNER} ${args} --record record.txt --picture running_frame.png
    WORKING_DIRECTORY ${WORK}/${run}
    RESULT_VARIABLE result_${run}
    OUTPUT_VARIABLE output_${run}
    ERROR_VARIABLE errors_${run})
  message("run ${run} (${env} ${args}): exit ${result_${run}}\n${output_${run}}${errors_${run}}")
endforeach()
if(ONCE)
  if(NOT result_a EQUAL 0 AND NOT result_a EQUAL 77)
    message(FATAL_ERROR "jxrunner failed: ${result_a}")
  endif()
  return()
endif()
if(result_b EQUAL 77 AND (result_a EQUAL 77 OR DEFINED FIRST))
  return()
endif()
if(NOT EXISTS ${first}/record.txt)
  message(FATAL_ERROR "the first run left no record in ${first}")
endif()
if(NOT result_a EQUAL 0 OR NOT result_b EQUAL 0)
  message(FATAL_ERROR "jxrunner failed: ${result_a} and ${result_b}")
endif()
# The compared lines go beside each run's record; the first run's, which may be shared, into
# this test's own folder.
set(record_file_a ${first}/record.txt)
set(record_file_b ${WORK}/b/record.txt)
if(DEFINED COMPARE)
  foreach(run a b)
    file(STRINGS ${record_file_${run}} lines REGEX "${COMPARE}")
    list(JOIN lines "\n" joined)
    set(record_file_${run} ${WORK}/compared_${run}.txt)
    file(WRITE ${record_file_${run}} "${joined}\n")
    list(LENGTH lines count_${run})
  endforeach()
  if(count_a EQUAL 0)
    message(FATAL_ERROR "no line of the record matches ${COMPARE}")
  endif()
endif()
file(READ ${record_file_a} record_a)
file(READ ${record_file_b} record_b)
if(NOT record_a STREQUAL record_b)
  message(FATAL_ERROR "the two runs recorded different calls or game times: compare "
    "${record_file_a} with ${record_file_b}")
endif()
string(LENGTH "${record_a}" length)
message("the two runs recorded the same ${length} bytes")
# The pictures are written from the same pixels the same way: equal pixels, equal files.
if(EXISTS ${first}/running_frame.png OR EXISTS ${WORK}/b/running_frame.png)
  file(SHA256 ${first}/running_frame.png picture_a)
  file(SHA256 ${WORK}/b/running_frame.png picture_b)
  if(NOT picture_a STREQUAL picture_b)
    message(FATAL_ERROR "the two runs drew different running frames: compare "
      "${first}/running_frame.png with ${WORK}/b/running_frame.png")
  endif()
  message("the two runs drew the same running frame")
endif()
