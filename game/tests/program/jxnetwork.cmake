# A whole network game of two game programs on the loopback by a player's input steps on each,
# headless on the fixed step: one hosts a session from the main menu through the session list
# and the lobby, where it sets up a timed game of no minutes; the other refreshes the session list
# until the session is there, joins and makes its player ready; the host starts the shipped
# four-player level (the other two players the computer's). The time is up at the first frame:
# both play on to the game's end, show its end statistics, go back to the main menu and quit from
# it with code 0. Both must print the same
# world checksum for every frame, decide the game at the same frame, pass the same screens, show
# the same results, and carry out the same orders of each owner at the same frames (each keeps
# its game with --record). The steps wait for the screens and the other machine (not for a count
# of frames), so that the two programs' speeds do not matter.
# -D JX=<program> -D STEPS=<host's steps> -D JOIN_STEPS=<joiner's steps> -D FREEPORT=<program>
# -D WORK=<folder>
# The start and the level's load take most of the time (about 50 s of a run alone with the
# sanitizers); each lock-step frame about half a second more.
file(REMOVE_RECURSE ${WORK})
# Far beyond a run alone: on a machine loaded several times over, two programs through the menus
# and the level's load took five minutes.
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/recording.cmake)

loopback_network(net)
set(ENV_host ${net})
set(ENV_join ${net})
set(ARGS_host --headless --fixed-step --checksums --record ${WORK}/host.jxr --input ${STEPS})
set(ARGS_join --headless --fixed-step --checksums --record ${WORK}/join.jxr --input ${JOIN_STEPS})
run_together(host join)
set(compare "compare ${WORK}/host.out and ${WORK}/join.out")

take_checksums(host "jx hosting")
take_checksums(join "jx joining")
# Every frame in lock-step, from the first to the game's end.
if(NOT lines_host STREQUAL lines_join)
  set(common ${count_host})
  if(count_join LESS common)
    set(common ${count_join})
  endif()
  math(EXPR last_index "${common} - 1")
  foreach(i RANGE ${last_index})
    list(GET lines_host ${i} h)
    list(GET lines_join ${i} j)
    if(NOT h STREQUAL j)
      message(FATAL_ERROR "the machines' world checksums part at \"${h}\" (host) and \"${j}\" "
        "(joiner): ${compare}")
    endif()
  endforeach()
  message(FATAL_ERROR "the machines ran ${count_host} and ${count_join} frames: ${compare}")
endif()

# The game decided once, at the same frame on both (each says its own player's result); then the
# same screens: the end statistics (56), the main menu (16) and its quit question (53).
foreach(name host join)
  string(REGEX MATCHALL "frame [0-9]+ the player [a-z]+" decided_${name} "${out_${name}}")
  string(REGEX REPLACE " the player [a-z]+" "" decided_${name} "${decided_${name}}")
  string(REGEX MATCHALL "step [0-9]+ screen [0-9]+" lines "${out_${name}}")
  set(screens_${name})
  set(after_game FALSE)
  foreach(line ${lines})
    string(REGEX REPLACE ".* screen " "" screen "${line}")
    # A frame between two screens shows none either.
    if(screen EQUAL 0)
      set(after_game TRUE)
    elseif(after_game)
      list(APPEND screens_${name} ${screen})
    endif()
  endforeach()
  string(REGEX MATCHALL "step [0-9]+ result [^\n]*" lines "${out_${name}}")
  set(results_${name})
  foreach(line ${lines})
    string(REGEX REPLACE "^step [0-9]+ " "" line "${line}")
    list(APPEND results_${name} "${line}")
  endforeach()
endforeach()
list(LENGTH decided_host decisions)
if(NOT decisions EQUAL 1 OR NOT decided_host STREQUAL decided_join)
  message(FATAL_ERROR "the game was decided at \"${decided_host}\" (host) and "
    "\"${decided_join}\" (joiner), not once at the same frame: ${compare}")
endif()
set(expected 56 16 53)
if(NOT screens_host STREQUAL expected OR NOT screens_join STREQUAL expected)
  message(FATAL_ERROR "after the game the screens were \"${screens_host}\" (host) and "
    "\"${screens_join}\" (joiner), not \"${expected}\": ${compare}")
endif()
# A row for each of the four players, the same on both machines.
list(LENGTH results_host rows)
if(NOT rows EQUAL 4 OR NOT results_host STREQUAL results_join)
  message(FATAL_ERROR "the end statistics showed \"${results_host}\" (host) and "
    "\"${results_join}\" (joiner), not the same row for each of the four players: ${compare}")
endif()

# The orders: each machine's recording holds every order it carried out, at its frame; every
# owner's must be the same, in the same order, at the same frames on both.
walk_recording(${WORK}/host.jxr)
set(frames_host ${recording_frames})
set(orders_host ${recording_orders})
foreach(frame ${recording_frames})
  set(host_orders_${frame} "${orders_${frame}}")
  unset(orders_${frame})
endforeach()
walk_recording(${WORK}/join.jxr)
if(NOT frames_host STREQUAL recording_frames)
  message(FATAL_ERROR "the recordings hold other frames: \"${frames_host}\" (host), "
    "\"${recording_frames}\" (joiner)")
endif()
foreach(frame ${recording_frames})
  if(NOT host_orders_${frame} STREQUAL orders_${frame})
    message(FATAL_ERROR "the machines carried out other orders at frame ${frame}:\n"
      "host:   ${host_orders_${frame}}\njoiner: ${orders_${frame}}\n"
      "(${WORK}/host.jxr and ${WORK}/join.jxr)")
  endif()
endforeach()
# How many orders each owner gave, for the record.
set(owners)
foreach(frame ${recording_frames})
  foreach(order ${orders_${frame}})
    string(REGEX MATCH "^owner [0-9]+" owner "${order}")
    string(REPLACE " " "_" owner "${owner}")
    if(NOT DEFINED count_${owner})
      set(count_${owner} 0)
      list(APPEND owners ${owner})
    endif()
    math(EXPR count_${owner} "${count_${owner}} + 1")
  endforeach()
endforeach()
set(per_owner)
foreach(owner ${owners})
  list(APPEND per_owner "${owner}: ${count_${owner}}")
endforeach()
list(GET lines_host -1 last)
message(STATUS "jx: a network game of two machines, hosted and joined through the menus, ran "
  "${count_host} frames to its end with the same world checksums on both (${last}), decided "
  "at ${decided_host}, carried out the same ${orders_host} orders (${per_owner}) at the same "
  "frames, showed the "
  "same results (${results_host}) and went back to the main menu")
