# The input recording on the runner's level: two runs record what the game reads of its devices
# (and the clock's steps) while the runner's pointer drags its band over two vehicles, which are
# then driven round a square (the band alone, --band: the intro skipped, none of the level's other
# scenes, fewer frames); both recordings must be the same bytes and the runs the same calls. A
# third run plays the first recording back in place of the devices and must record the same calls
# again.
#   cmake -D RUNNER=<program> -D WORK=<folder> -P inputreplay.cmake
set(runs a b c)
foreach(run ${runs})
  file(REMOVE_RECURSE ${WORK}/${run})
  file(MAKE_DIRECTORY ${WORK}/${run}/home)
  if(run STREQUAL "c")
    # The recording goes where the played run's game looks for it, at the same place in its own
    # user folder.
    file(GLOB_RECURSE recorded RELATIVE ${WORK}/a/home ${WORK}/a/home/*input.rec)
    if(NOT recorded)
      message(FATAL_ERROR "the first run left no input.rec in ${WORK}/a/home")
    endif()
    get_filename_component(folder ${WORK}/c/home/${recorded} DIRECTORY)
    file(COPY ${WORK}/a/home/${recorded} DESTINATION ${folder})
    set(mode --play-input)
  else()
    set(mode --record-input)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env JX_HOME=${WORK}/${run}/home
      ${RUNNER} --band --menu-frames 1 ${mode} --record record.txt
    WORKING_DIRECTORY ${WORK}/${run}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  message("run ${run} (${mode}): exit ${result}\n${output}${errors}")
  if(result EQUAL 77)
    return()
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "jxrunner failed in run ${run}: ${result}")
  endif()
endforeach()
file(GLOB_RECURSE recorded_a ${WORK}/a/home/*input.rec)
file(GLOB_RECURSE recorded_b ${WORK}/b/home/*input.rec)
if(NOT recorded_a OR NOT recorded_b)
  message(FATAL_ERROR "a recording run left no input.rec")
endif()
file(SIZE ${recorded_a} size)
if(size EQUAL 0)
  message(FATAL_ERROR "the recording ${recorded_a} is empty")
endif()
file(SHA256 ${recorded_a} hash_a)
file(SHA256 ${recorded_b} hash_b)
if(NOT hash_a STREQUAL hash_b)
  message(FATAL_ERROR "the two recordings differ: compare ${recorded_a} with ${recorded_b}")
endif()
message("the two recordings are the same ${size} bytes")
file(READ ${WORK}/a/record.txt record_a)
foreach(run b c)
  file(READ ${WORK}/${run}/record.txt record)
  if(NOT record STREQUAL record_a)
    message(FATAL_ERROR "run ${run} recorded other calls or game times than the first: compare "
      "${WORK}/a/record.txt with ${WORK}/${run}/record.txt")
  endif()
endforeach()
message("the recorded runs and the played one recorded the same calls")
