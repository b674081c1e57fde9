# A network game of two game programs on the loopback, hosted and joined through the menus by the
# steps of the two-machine network check up to the running game (STEPS and JOIN_STEPS, cut after
# their wait for the running game; the host's without the frames TIMED_STEPS names), headless on
# the fixed step, with a fault:
# - CASE outofstep: the joiner moves one of its units at frame DESYNC on its own machine
#   (--desync-at). Both machines' checksums are the same up to that frame and part after it;
#   the consistency check ends the game on both at the same frame, within 24 frames, with a
#   result; both show the end statistics (screen 56), go by their OK to the main menu (16) and
#   quit with code 0 (the steps of netresults.steps and netquit.steps in this folder).
# - CASE killed: two games at once, the joiner killed in one and the host in the other once
#   it has printed frame KILL_AT. Each survivor's lock-step wait ends at once (no frame waits
#   10 s, a third of the silence limit): it plays on (the same checksums as the killed machine up
#   to its death) and at frame LEAVE_AT leaves by Escape and the question's OK for the main menu
#   and quits (netleave.steps, netquit.steps).
# - CASE resign: the joiner leaves so at frame RESIGN_AT, for the main menu, and quits; the host
#   plays on against the computer players, at once (no frame waits 10 s), and leaves the same way
#   at frame LEAVE_AT.
# -D JX=<program> -D CASE=outofstep|killed|resign -D STEPS=<host's steps>
# -D JOIN_STEPS=<joiner's steps> -D FREEPORT=<program> -D WORK=<folder>
# [-D TIMED_STEPS=<first>-<last>]: the frames of the host's steps that make the game a timed
# one (the two-machine check's game ends by its time at once); they are left out here, so that
# these games run until their fault or their steps end them.
if(NOT DESYNC)
  # The worst place: just after the report of frame 0 (reports every 16 frames, each compared
  # eight frames later).
  set(DESYNC 1)
endif()
if(NOT KILL_AT)
  set(KILL_AT 6)
endif()
if(NOT RESIGN_AT)
  set(RESIGN_AT 10)
endif()
if(NOT LEAVE_AT)
  set(LEAVE_AT 60)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

# Writes to out the steps of file up to its wait for the running game ("wait screen 0"), but
# those of the frames cut names ("<first>-<last>", or "" for none), then, when given, the steps of
# the files after it in this folder one after the other, the first delay frames into the running
# game, each later one 10 frames after the last step of the one before.
function(steps_into_game file out cut delay)
  file(STRINGS ${file} lines)
  set(text "")
  set(last "")
  set(timed_from -1)
  set(timed_to -2)
  if(cut MATCHES "^([0-9]+)-([0-9]+)$")
    set(timed_from ${CMAKE_MATCH_1})
    set(timed_to ${CMAKE_MATCH_2})
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) " AND NOT CMAKE_MATCH_1 LESS timed_from
       AND NOT CMAKE_MATCH_1 GREATER timed_to)
      continue()
    endif()
    string(APPEND text "${line}\n")
    if(line MATCHES "^([0-9]+) wait screen 0 ")
      set(last ${CMAKE_MATCH_1})
      break()
    endif()
  endforeach()
  if(last STREQUAL "")
    message(FATAL_ERROR "${file} never waits for the running game (\"wait screen 0\")")
  endif()
  math(EXPR next "${last} + ${delay}")
  foreach(after ${ARGN})
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/${after} lines)
    set(frame ${next})
    foreach(line IN LISTS lines)
      if(line MATCHES "^([0-9]+)( .*)$")
        math(EXPR frame "${CMAKE_MATCH_1} + ${next}")
        string(APPEND text "${frame}${CMAKE_MATCH_2}\n")
      endif()
    endforeach()
    math(EXPR next "${frame} + 10")
  endforeach()
  file(WRITE ${out} "${text}")
endfunction()

# Fails unless the frames' checksums of a and b agree for every frame both printed up to to
# (inclusive): the last frame printed by both.
function(same_checksums_up_to a b to)
  foreach(i RANGE ${to})
    string(REGEX MATCH "frame ${i} world checksum [0-9a-f]+" x "${out_${a}}")
    string(REGEX MATCH "frame ${i} world checksum [0-9a-f]+" y "${out_${b}}")
    if(x STREQUAL "" OR NOT x STREQUAL y)
      message(FATAL_ERROR "frame ${i}: \"${x}\" (${a}) against \"${y}\" (${b}): compare "
        "${WORK}/${a}.out and ${WORK}/${b}.out")
    endif()
  endforeach()
endfunction()

# Fails unless the game of that name, run with --sync-waits, printed a wait for every frame and
# none of them reached 10 s (a third of the silence limit: a machine gone ends the others' wait).
function(no_long_waits name)
  string(REGEX MATCHALL "sync wait [0-9]+ us" waits "${out_${name}}")
  list(LENGTH waits count)
  if(NOT count EQUAL count_${name})
    message(FATAL_ERROR "${name} printed ${count} waits for ${count_${name}} frames")
  endif()
  foreach(wait IN LISTS waits)
    string(REGEX REPLACE "sync wait ([0-9]+) us" "\\1" us "${wait}")
    if(us GREATER 10000000)
      message(FATAL_ERROR "${name} waited ${us} us for a frame:\n${out_${name}}")
    endif()
  endforeach()
endfunction()

# Fails unless the game of that name left the running game by its steps: the question (53) in
# the running game, the game again once answered, then the main menu (16) and its quit question,
# nothing between; and ended with code 0 having run more than frames frames.
function(left_by_steps name frames)
  take_checksums(${name} "jx (${name})")
  if(NOT count_${name} GREATER frames)
    message(FATAL_ERROR "${name} ran ${count_${name}} frames, not more than ${frames}:\n"
      "${out_${name}}")
  endif()
  if(NOT out_${name} MATCHES "step [0-9]+ screen 0\n(.*\n)?step [0-9]+ screen 53\n(.*\n)?step [0-9]+ screen 0\n(.*\n)?step [0-9]+ screen 16\nstep [0-9]+ screen 53\n")
    message(FATAL_ERROR "${name} did not leave the running game for the main menu and quit:\n"
      "${out_${name}}")
  endif()
  set(count_${name} ${count_${name}} PARENT_SCOPE)
  set(lines_${name} "${lines_${name}}" PARENT_SCOPE)
endfunction()

set(common --headless --fixed-step --checksums)
if(CASE STREQUAL "outofstep")
  include(${CMAKE_CURRENT_LIST_DIR}/refusal.cmake)
  expect_refusal("--desync-at 0" 2 "--desync-at needs a frame above 0" ${JX} --desync-at 0)
  steps_into_game(${STEPS} ${WORK}/host.steps "${TIMED_STEPS}" 10 netresults.steps netquit.steps)
  steps_into_game(${JOIN_STEPS} ${WORK}/join.steps "" 10 netresults.steps netquit.steps)
  loopback_network(net)
  set(ENV_host ${net})
  set(ENV_join ${net})
  # --frames only bounds a game that never ends.
  math(EXPR bound "${DESYNC} + 60")
  set(ARGS_host ${common} --frames ${bound} --input ${WORK}/host.steps)
  set(ARGS_join ${common} --frames ${bound} --input ${WORK}/join.steps --desync-at ${DESYNC})
  run_together(host join)
  foreach(name host join)
    take_checksums(${name} "jx (${name})")
  endforeach()
  if(NOT out_join MATCHES "frame ${DESYNC} unit moved out of step")
    message(FATAL_ERROR "the joiner moved no unit at frame ${DESYNC}:\n${out_join}")
  endif()
  same_checksums_up_to(host join ${DESYNC})
  math(EXPR after "${DESYNC} + 1")
  string(REGEX MATCH "frame ${after} world checksum [0-9a-f]+" h "${out_host}")
  string(REGEX MATCH "frame ${after} world checksum [0-9a-f]+" j "${out_join}")
  if(h STREQUAL j)
    message(FATAL_ERROR "the moved unit left the world checksum as it was: \"${h}\"")
  endif()
  # Each machine's result, at the same frame on both, within 24 frames of the move.
  set(ends)
  foreach(name host join)
    if(NOT out_${name} MATCHES "frame ([0-9]+) the player (wins|loses)")
      message(FATAL_ERROR "the ${name}'s game never ended:\n${out_${name}}")
    endif()
    set(end_${name} ${CMAKE_MATCH_1})
    math(EXPR late "${end_${name}} - ${DESYNC}")
    if(late LESS_EQUAL 0 OR late GREATER 24)
      message(FATAL_ERROR "the ${name}'s game ended at frame ${end_${name}}, not within 24 "
        "frames after the move at frame ${DESYNC}")
    endif()
    # After it the end statistics, then the main menu.
    if(NOT out_${name} MATCHES "the player (wins|loses)\n(.*\n)?step [0-9]+ screen 56\n(.*\n)?step [0-9]+ screen 16\n")
      message(FATAL_ERROR "the ${name} did not show the end statistics and then the main menu:\n"
        "${out_${name}}")
    endif()
  endforeach()
  if(NOT end_host EQUAL end_join)
    message(FATAL_ERROR "the game ended at frame ${end_host} on the host and ${end_join} on the "
      "joiner")
  endif()
  message(STATUS "jx: a unit moved on the joiner at frame ${DESYNC} ended the network game on "
    "both machines at frame ${end_host}, with the end statistics; both quit from the main menu")
elseif(CASE STREQUAL "killed")
  steps_into_game(${STEPS} ${WORK}/host.steps "${TIMED_STEPS}" ${LEAVE_AT} netleave.steps netquit.steps)
  steps_into_game(${JOIN_STEPS} ${WORK}/join.steps "" ${LEAVE_AT} netleave.steps netquit.steps)
  foreach(game client host)
    loopback_network(net)
    set(ENV_${game}host ${net})
    set(ENV_${game}join ${net})
    set(ARGS_${game}host ${common} --sync-waits --input ${WORK}/host.steps)
    set(ARGS_${game}join ${common} --sync-waits --input ${WORK}/join.steps)
  endforeach()
  set(KILL_clientjoin "frame ${KILL_AT} world checksum")
  set(KILL_hosthost "frame ${KILL_AT} world checksum")
  run_together(clienthost clientjoin hosthost hostjoin)
  foreach(pair "clienthost;clientjoin" "hostjoin;hosthost")
    list(GET pair 0 survivor)
    list(GET pair 1 victim)
    if(NOT rc_${victim} EQUAL 137)
      message(FATAL_ERROR "${victim} was not killed at frame ${KILL_AT} (${rc_${victim}}):\n"
        "${out_${victim}}\n${err_${victim}}")
    endif()
    left_by_steps(${survivor} ${LEAVE_AT})
    same_checksums_up_to(${survivor} ${victim} ${KILL_AT})
    no_long_waits(${survivor})
    if(NOT err_${survivor} STREQUAL "" AND err_${survivor} MATCHES "jx: ")
      message(FATAL_ERROR "${survivor}: ${err_${survivor}}")
    endif()
  endforeach()
  message(STATUS "jx: a joiner and a host killed at frame ${KILL_AT} of their network games: "
    "the other machine played on, left by Escape at frame ${LEAVE_AT} for the main menu "
    "(${count_clienthost} and ${count_hostjoin} frames) and quit with code 0")
elseif(CASE STREQUAL "resign")
  steps_into_game(${STEPS} ${WORK}/host.steps "${TIMED_STEPS}" ${LEAVE_AT} netleave.steps netquit.steps)
  steps_into_game(${JOIN_STEPS} ${WORK}/join.steps "" ${RESIGN_AT} netleave.steps netquit.steps)
  loopback_network(net)
  set(ENV_host ${net})
  set(ENV_join ${net})
  set(ARGS_host ${common} --sync-waits --input ${WORK}/host.steps)
  set(ARGS_join ${common} --sync-waits --input ${WORK}/join.steps)
  run_together(host join)
  left_by_steps(join ${RESIGN_AT})
  left_by_steps(host ${LEAVE_AT})
  # The joiner's frames are the host's, and the host played on well past them.
  math(EXPR last "${count_join} - 1")
  same_checksums_up_to(host join ${last})
  math(EXPR beyond "${count_join} + 20")
  if(NOT count_host GREATER beyond)
    message(FATAL_ERROR "the host ran ${count_host} frames, the joiner ${count_join}: the host "
      "did not play on")
  endif()
  no_long_waits(host)
  message(STATUS "jx: the joiner resigned by Escape at frame ${RESIGN_AT} and left for the main "
    "menu after ${count_join} frames; the host played on to ${count_host} frames and left the "
    "same way; both quit with code 0")
else()
  message(FATAL_ERROR "CASE is outofstep, killed or resign, not \"${CASE}\"")
endif()
