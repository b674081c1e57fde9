# The game program played by a player's input steps, headless on the fixed step: the run, in a
# user folder of its own, must end by the steps with code 0 (the main menu's quit), print the world
# checksums of its running frames as the recorded regression (CHECKSUMS) holds them, and picture
# the main menu and a running frame as their golden images show them. The recorded regression
# shows a game that runs otherwise from one run to the next as a second run beside it would, and
# a change of the game's behaviour as well. JX_UPDATE_CHECKSUMS=1 writes CHECKSUMS anew from the
# run (say in the commit why the game changed).
# -D JX=<program> -D CHECK=<picture checker> -D STEPS=<steps file> -D GOLDEN=<golden folder>
# -D CHECKSUMS=<recorded regression> -D WORK=<folder>
file(REMOVE_RECURSE ${WORK})
# The golden images were made antialiased.
set(ANTIALIASING ON)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

set(ARGS_a --headless --fixed-step --checksums --input ${STEPS})
run_together(a)

take_checksums(a "jx by its input steps")
# The steps leave the game after some 80 running frames.
if(count_a LESS 40)
  message(FATAL_ERROR "jx played ${count_a} running frames: the steps did not reach the game or "
    "left it early:\n${out_a}")
endif()
set(update "$ENV{JX_UPDATE_CHECKSUMS}")
if(update STREQUAL "1")
  string(REPLACE ";" "\n" text "${lines_a}")
  file(WRITE ${CHECKSUMS} "${text}\n")
  message(STATUS "jx: wrote the ${count_a} world checksums of the run to ${CHECKSUMS}")
endif()
file(STRINGS ${CHECKSUMS} recorded)
if(NOT lines_a STREQUAL recorded)
  message(FATAL_ERROR "the run's world checksums differ from the recorded ${CHECKSUMS}: compare "
    "${WORK}/a.out (JX_UPDATE_CHECKSUMS=1 writes it anew)")
endif()

# Print Screen's pictures, in the order the steps took them.
foreach(picture "jx_000;main_menu" "jx_001;running_frame")
  list(GET picture 0 file)
  list(GET picture 1 golden)
  execute_process(COMMAND ${CHECK} ${WORK}/a/${file}.tga ${GOLDEN} ${golden}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "jx's picture ${file}.tga: ${err}")
  endif()
endforeach()
list(GET lines_a -1 last)
message(STATUS "jx: a run by input steps plays ${count_a} running frames (${last}) with the "
  "recorded checksums, and pictures the main menu and a running frame as their golden images")
