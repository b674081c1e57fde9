# The input recording on the runner's level: two runs record what the game reads of its devices
# (and the clock's steps) while the runner's pointer drags its band over two vehicles, which are
# then driven round a square (the band alone, --band: the intro skipped, none of the level's other
# scenes, fewer frames); both recordings must be the same bytes and the runs the same calls. A
# third run plays the first recording back in place of the devices and must record the same calls
# again. The two recording runs go on at the same time (each in a user folder of its own).
#   cmake -D RUNNER=<program> -D WORK=<folder> -P inputreplay.cmake
# Runs jxrunner in the named runs' folders at the same time, each with its mode in mode_<run>
# (--record-input or --play-input), and fails unless each ended with code 0; ends the script
# quietly when they skip (code 77).
macro(run_at_once)
  set(commands)
  foreach(run ${ARGN})
    # Each run's output and exit status go to files of its own, so that the runs go on together.
    list(APPEND commands COMMAND sh -c
      "cd '${WORK}/${run}' && \"$@\" > out.txt 2> err.txt
      echo $? > rc.txt" sh ${CMAKE_COMMAND} -E env JX_HOME=${WORK}/${run}/home
      ${RUNNER} --band --menu-frames 1 ${mode_${run}} --record record.txt)
  endforeach()
  execute_process(${commands})
  foreach(run ${ARGN})
    set(result 1000)
    if(EXISTS ${WORK}/${run}/rc.txt)
      file(STRINGS ${WORK}/${run}/rc.txt result LIMIT_COUNT 1)
    endif()
    file(READ ${WORK}/${run}/out.txt output)
    file(READ ${WORK}/${run}/err.txt errors)
    message("run ${run} (${mode_${run}}): exit ${result}\n${output}${errors}")
    if(result EQUAL 77)
      return()
    endif()
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "jxrunner failed in run ${run}: ${result}")
    endif()
  endforeach()
endmacro()

foreach(run a b c)
  file(REMOVE_RECURSE ${WORK}/${run})
  file(MAKE_DIRECTORY ${WORK}/${run}/home)
endforeach()
# The two recording runs go on at the same time.
set(mode_a --record-input)
set(mode_b --record-input)
run_at_once(a b)
# The recording goes where the played run's game looks for it, at the same place in its own user
# folder.
file(GLOB_RECURSE recorded RELATIVE ${WORK}/a/home ${WORK}/a/home/*input.rec)
if(NOT recorded)
  message(FATAL_ERROR "the first run left no input.rec in ${WORK}/a/home")
endif()
get_filename_component(folder ${WORK}/c/home/${recorded} DIRECTORY)
file(COPY ${WORK}/a/home/${recorded} DESTINATION ${folder})
set(mode_c --play-input)
run_at_once(c)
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
