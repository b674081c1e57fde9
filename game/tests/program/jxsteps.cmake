# The game program played by a player's input steps, headless on the fixed step: two runs at the
# same time, each in a user folder of its own, must end by the steps with code 0 (the main menu's
# quit), print the world checksums of the same running frames, the same ones, and picture the
# main menu and a running frame as their golden images show them.
# -D JX=<program> -D CHECK=<picture checker> -D STEPS=<steps file> -D GOLDEN=<golden folder>
# -D WORK=<folder>
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

set(ARGS_a --headless --fixed-step --checksums --input ${STEPS})
set(ARGS_b ${ARGS_a})
run_together(a b)

foreach(name a b)
  take_checksums(${name} "jx run ${name} by its input steps")
  # The steps leave the game after some 80 running frames.
  if(count_${name} LESS 40)
    message(FATAL_ERROR "jx run ${name} played ${count_${name}} running frames: the steps did "
      "not reach the game or left it early:\n${out_${name}}")
  endif()
endforeach()
if(NOT lines_a STREQUAL lines_b)
  message(FATAL_ERROR "the two runs' world checksums differ: compare ${WORK}/a.out and ${WORK}/b.out")
endif()

# Print Screen's pictures, in the order the steps took them.
foreach(picture "jx_000;main_menu" "jx_001;running_frame")
  list(GET picture 0 file)
  list(GET picture 1 golden)
  foreach(name a b)
    execute_process(COMMAND ${CHECK} ${WORK}/${name}/${file}.tga ${GOLDEN} ${golden}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "jx run ${name}'s picture ${file}.tga: ${err}")
    endif()
  endforeach()
endforeach()
list(GET lines_a -1 last)
message(STATUS "jx: two runs by input steps agree over ${count_a} running frames (${last}), "
  "and picture the main menu and a running frame as their golden images")
