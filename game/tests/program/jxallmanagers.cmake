# The skirmish level with an event list of the tests' own (STEPS, placed at the level's end; the
# building places it names are the named positions of POSITIONS, placed first in its zone list):
# at the start each computer player starts, by the level's own events, a building manager, an
# object-type attack manager against an enemy slot's lasers, a territory start-up and a territory
# attack manager; its skirmish manager starts the raid manager and the defence spawner, which
# starts defence managers. The level plays in a game root of its own (the staged data, the
# skirmish level replaced), started with --level as any skirmish, on the fixed step:
# - "whole" plays to frame SAVE_AT + AFTER and is never saved; by frame SAVE_AT every computer
#   player has each of the seven managers, and each of them has run (--managers);
# - "reload" saves at frame SAVE_AT, loads the save at once and plays on (--reload);
# - "load", a new process with only that save, loads it, saves it again at once (--resave) and
#   plays on; the save made right after the load holds the same bytes as the save loaded;
# the loaded game's checksum before its first frame is the saved frame's, and both loaded games
# have the checksums of the game never saved at every frame to the last, with each computer
# player's managers of the same types in the same order, suspended alike. With REPLAY set, "whole" is recorded (--record)
# and its recording replayed (--replay) must run every frame with the recorded checksums.
# -D JX=<program> -D WORK=<folder> -D STEPS=<event list> -D POSITIONS=<named positions>
# [-D SAVE_AT=<n>] [-D AFTER=<n>] [-D REPLAY=ON]
if(NOT SAVE_AT)
  set(SAVE_AT 200)
endif()
if(NOT AFTER)
  set(AFTER 150)
endif()
math(EXPR FRAMES "${SAVE_AT} + ${AFTER}")
file(REMOVE_RECURSE ${WORK})
set(RUN_TIMEOUT 1500)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/samebytes.cmake)

# The game root: the staged data beside the program, its skirmish level with the tests' events.
get_filename_component(bin ${JX} DIRECTORY)
get_filename_component(stage ${bin} DIRECTORY)
set(root ${WORK}/root)
# The program finds its data from the folder it runs from, as the kernel names it: it runs as a
# hard link in the root's own bin folder (a symbolic link would lead back to the staged data);
# its libraries there are links to the staged ones.
function(link_all_but from to)
  file(MAKE_DIRECTORY ${to})
  file(GLOB entries RELATIVE ${from} ${from}/*)
  foreach(entry ${entries})
    list(FIND ARGN ${entry} skipped)
    if(skipped LESS 0)
      file(CREATE_LINK ${from}/${entry} ${to}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()
link_all_but(${stage} ${root} WorldData bin)
get_filename_component(program ${JX} NAME)
link_all_but(${bin} ${root}/bin ${program})
file(CREATE_LINK ${JX} ${root}/bin/${program} COPY_ON_ERROR)
set(JX ${root}/bin/${program})
link_all_but(${stage}/WorldData ${root}/WorldData User)
link_all_but(${stage}/WorldData/User ${root}/WorldData/User demo02.qlv)
file(READ ${stage}/WorldData/User/demo02.qlv level)
file(READ ${STEPS} events)
file(READ ${POSITIONS} positions)
string(FIND "${level}" "\t\tzonelist (\n" zones)
string(FIND "${level}" "\t)\n)" end REVERSE)
if(zones LESS 0 OR end LESS zones)
  message(FATAL_ERROR "the skirmish level has no zone list or no end where the tests' events go")
endif()
math(EXPR zones "${zones} + 13")
string(SUBSTRING "${level}" 0 ${zones} head)
math(EXPR length "${end} - ${zones}")
string(SUBSTRING "${level}" ${zones} ${length} middle)
string(SUBSTRING "${level}" ${end} -1 tail)
file(WRITE ${root}/WorldData/User/demo02.qlv "${head}${positions}${middle}${events}${tail}")

set(common --headless --fixed-step --level User/demo02.qlv --checksums --managers
  --frames ${FRAMES})
set(ARGS_whole ${common})
if(REPLAY)
  list(APPEND ARGS_whole --record ${WORK}/whole.jxr)
endif()
set(ARGS_reload ${common} --save-at ${SAVE_AT} first --reload)
run_together(whole reload)
take_checksums(whole "the game never saved")
take_checksums(reload "the game saved and loaded at frame ${SAVE_AT}")
math(EXPR wanted "${FRAMES} + 1")
if(NOT count_whole EQUAL wanted OR NOT count_reload EQUAL wanted)
  message(FATAL_ERROR "the games printed ${count_whole} and ${count_reload} frames' checksums, "
    "not ${wanted}: see ${WORK}/whole.out and ${WORK}/reload.out")
endif()

# The managers a computer player has after a frame, in order ("4/3 15/1s "): with_runs keeps how
# often each ran in its program, else only the types and the suspended marks.
function(managers_of name frame slot var with_runs)
  if(NOT out_${name} MATCHES "\nframe ${frame} managers ${slot}: ([0-9/s ]*)\n")
    message(FATAL_ERROR "${name} printed no managers of player ${slot} after frame ${frame}")
  endif()
  set(list "${CMAKE_MATCH_1}")
  if(NOT with_runs)
    string(REGEX REPLACE "/[0-9]+" "" list "${list}")
  endif()
  set(${var} "${list}" PARENT_SCOPE)
endfunction()

# At the save every computer player has the seven managers, and each has run.
set(slots 2 3 4)
foreach(slot ${slots})
  managers_of(whole ${SAVE_AT} ${slot} list ON)
  foreach(type 4 7 8 10 11 15 17)
    if(NOT " ${list}" MATCHES " ${type}/([0-9]+)s? ")
      message(FATAL_ERROR "player ${slot} has no manager of type ${type} at frame ${SAVE_AT}: "
        "${list}")
    endif()
    if(CMAKE_MATCH_1 EQUAL 0)
      message(FATAL_ERROR "player ${slot}'s manager of type ${type} has not run by frame "
        "${SAVE_AT}: ${list}")
    endif()
  endforeach()
  set(at_save_${slot} "${list}")
endforeach()

# Saving changes nothing; the game loaded at once is the saved one and plays on as the game never
# saved.
if(NOT out_reload MATCHES "frame ${SAVE_AT} saved as first\n")
  message(FATAL_ERROR "the game was not saved at frame ${SAVE_AT}: ${err_reload}")
endif()
list(GET lines_whole ${SAVE_AT} saved_line)
string(REPLACE " world" " loaded world" loaded_line "${saved_line}")
if(NOT out_reload MATCHES "${loaded_line}\n")
  message(FATAL_ERROR "the game loaded at once is not the saved one (${saved_line}): see "
    "${WORK}/reload.out")
endif()
if(NOT lines_reload STREQUAL lines_whole)
  message(FATAL_ERROR "the game saved and loaded at frame ${SAVE_AT} plays otherwise than the "
    "game never saved: compare ${WORK}/reload.out and ${WORK}/whole.out")
endif()

# A new process with only the save loads it and plays on.
file(COPY ${WORK}/reload/savegames DESTINATION ${WORK}/load FILES_MATCHING PATTERN "first.s*")
set(ARGS_load --headless --fixed-step --load first --resave again --checksums --managers
  --frames ${FRAMES})
set(runs load)
if(REPLAY)
  set(ARGS_replay --headless --checksums --replay ${WORK}/whole.jxr)
  list(APPEND runs replay)
endif()
run_together(${runs})
take_checksums(load "the save loaded by a new process")
if(NOT out_load MATCHES "${loaded_line}\n")
  message(FATAL_ERROR "the save loaded by a new process is not the saved game (${saved_line}): "
    "see ${WORK}/load.out")
endif()
# Reading a save and writing it again at once gives the same bytes.
if(NOT out_load MATCHES "frame ${SAVE_AT} saved again as again\n")
  message(FATAL_ERROR "the save loaded by a new process was not saved again: ${err_load}")
endif()
file(GLOB_RECURSE loaded_save ${WORK}/load/savegames/first.sjx)
file(GLOB_RECURSE saved_again ${WORK}/load/savegames/again.sjx)
expect_same_bytes("${loaded_save}" "${saved_again}"
  "the game saved at frame ${SAVE_AT}, loaded by a new process and saved again at once")
math(EXPR from "${SAVE_AT} + 1")
list(SUBLIST lines_whole ${from} ${AFTER} after_whole)
if(NOT lines_load STREQUAL after_whole)
  message(FATAL_ERROR "the save loaded by a new process plays otherwise than the game never "
    "saved: compare ${WORK}/load.out and ${WORK}/whole.out")
endif()
foreach(slot ${slots})
  managers_of(whole ${FRAMES} ${slot} kept OFF)
  foreach(name reload load)
    managers_of(${name} ${FRAMES} ${slot} list OFF)
    if(NOT list STREQUAL kept)
      message(FATAL_ERROR "after frame ${FRAMES} player ${slot}'s managers in ${name} are "
        "'${list}', in the game never saved '${kept}'")
    endif()
  endforeach()
endforeach()

if(REPLAY)
  if(NOT rc_replay EQUAL 0 OR NOT out_replay MATCHES
     "replay: the world checksums of all ${wanted} frames compared match")
    message(FATAL_ERROR "the recording of the game never saved did not replay with its "
      "checksums (${rc_replay}):\n${out_replay}\n${err_replay}")
  endif()
  string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_replay "${out_replay}")
  if(NOT lines_replay STREQUAL lines_whole)
    message(FATAL_ERROR "the replay's world checksums are not the recorded game's: compare "
      "${WORK}/replay.out and ${WORK}/whole.out")
  endif()
  set(replayed ", and its recording replays with the same checksums")
endif()

list(GET lines_whole -1 last)
message(STATUS "jx: every computer player runs its seven managers by frame ${SAVE_AT} (player 2: "
  "${at_save_2}); saved there and loaded, at once and by a new process, the game plays on to "
  "frame ${FRAMES} as the game never saved (${last})${replayed}; saved again right after the "
  "new process's load, it writes the bytes it read")
