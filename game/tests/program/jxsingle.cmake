# A whole single-player game by a player's input steps, headless on the fixed step: from the main
# menu a new profile is made on the profile screens, the campaign's first mission is chosen and won
# by its events, its end statistics lead back to the main menu, the campaign's second mission is
# chosen and lost when its countdown runs out, its end statistics lead back to the main menu and
# the main menu's quit ends the program with code 0. Every screen the steps reach is checked in its order, and each mission's
# result.
# -D JX=<program> -D STEPS=<steps file> -D WORK=<folder>
file(REMOVE_RECURSE ${WORK})
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

set(ARGS_single --headless --fixed-step --input ${STEPS})
run_together(single)
if(NOT rc_single EQUAL 0)
  message(FATAL_ERROR "jx by its input steps failed (${rc_single}):\n${out_single}\n${err_single}")
endif()

# The screens in front, in order: the main menu (16), the profile list (30), the new player
# (31), the main menu, the mission selection (18), the first mission's end statistics (38), the
# main menu, the mission selection, the second mission's end statistics, the main menu and its
# quit question (53). A running game shows none (0), as does a frame between two screens: those
# are left out, the results below tell the missions.
string(REGEX MATCHALL "step [0-9]+ screen [0-9]+" lines "${out_single}")
set(screens)
foreach(line ${lines})
  string(REGEX REPLACE ".* screen " "" screen "${line}")
  if(NOT screen EQUAL 0)
    list(APPEND screens ${screen})
  endif()
endforeach()
set(expected 16 30 31 16 18 38 16 18 38 16 53)
if(NOT screens STREQUAL expected)
  message(FATAL_ERROR "the steps reached the screens \"${screens}\", not \"${expected}\":\n"
    "${out_single}\n${err_single}")
endif()

# The missions' results: the first won, the second lost, each once.
string(REGEX MATCHALL "the player [a-z]+" results "${out_single}")
if(NOT results STREQUAL "the player wins;the player loses")
  message(FATAL_ERROR "expected the first mission won and the second lost, got \"${results}\":\n"
    "${out_single}")
endif()

# The profile typed on the new player's screen was made and written.
if(NOT EXISTS ${WORK}/single/bin/Tess.qcm)
  message(FATAL_ERROR "the new profile Tess was not written (${WORK}/single/bin/Tess.qcm)")
endif()

message(STATUS "jx: a new profile, the first mission won, the second lost, back to the main menu "
  "and quit by input steps (${lines})")
