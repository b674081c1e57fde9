# The game program headless: its refusals (no display, a wrong option, a level that is not
# there), then the skirmish level started directly on the fixed step for FRAMES running frames,
# twice in user folders of their own: both runs must print the world checksum of every frame,
# and the same ones up to the middle, where the first run saves its game, ends it and loads the
# save at once; the loaded game plays on to the last frame, with the checksums of the run never
# loaded: the loaded game's checksum before its first frame is the saved frame's, and every frame
# after it is the other run's. The first run also presses the development key S (STEPS) before
# the middle: its quick save changes nothing of the game either. The second run saves at frame
# EARLY, while the level still settles (its buildings' doors swing), and plays on without loading:
# up to the middle it must agree with the first; it also prints its waits at the lock-step
# barrier (--sync-waits), one a frame and each 0 in a game of one machine. Then three new processes, each in a user folder
# holding only one of these saves, load the save at the middle, the quick save and the early save
# (--load) and play on to the last frame: their checksums of the saved frame and of every frame
# after it are the second run's too, so a save holds the game whole and nothing of it stays behind
# in the process that saved it. Every load (the first run's and the three processes') saves the
# game again at once (--resave): each such save holds the same bytes as the save loaded.
# -D JX=<program> -D WORK=<folder> -D STEPS=<quick save's input steps> [-D FRAMES=<n>]
# 30 frames: the sanitizers' build plays about one a second on a loaded machine, and the runs
# with their start-ups (at the same time) stay near a minute.
if(NOT FRAMES)
  set(FRAMES 30)
endif()
file(REMOVE_RECURSE ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/refusal.cmake)

expect_refusal("without a display" 1 "no display to show the game on"
  ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER ${JX})
expect_refusal("with an unknown option" 2 "unknown option --bogus" ${JX} --bogus)
expect_refusal("with a count that is no number" 2 "--frames needs a number" ${JX} --frames 1x)
expect_refusal("--help" 0 "usage: jx" ${JX} --help)
expect_refusal("--reload without a save" 2 "--reload loads the save of --save-at" ${JX} --reload)
expect_refusal("with a level and a save" 2 "give one" ${JX} --level x.qlv --load y)
expect_refusal("with more humans than the skirmish's players" 2 "--humans needs a number from 1 to 4"
  ${JX} --level x.qlv --humans 5)
expect_refusal("with humans but no level" 2 "--humans sets the players of the level" ${JX}
  --humans 2)

include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/samebytes.cmake)

set(ARGS_missing --headless --level no-such-level.qlv)
set(ARGS_a --headless --fixed-step --level User/demo02.qlv --frames ${FRAMES} --checksums)
set(ARGS_b ${ARGS_a})
math(EXPR SAVE_AT "${FRAMES} / 2")
set(EARLY 5)
list(APPEND ARGS_b --save-at ${EARLY} early --sync-waits)
list(APPEND ARGS_a --save-at ${SAVE_AT} half --reload --resave half-again --input ${STEPS})
set(ENV_a JX_DEVELOPER=1)
run_together(missing a b)
if(NOT rc_missing EQUAL 1 OR NOT err_missing MATCHES "no level no-such-level.qlv"
   OR NOT err_missing MATCHES "demo02.qlv")
  message(FATAL_ERROR "jx with a level that is not there: exit ${rc_missing}:\n${err_missing}")
endif()

foreach(name a b)
  if(NOT rc_${name} EQUAL 0)
    message(FATAL_ERROR "jx run ${name} failed (${rc_${name}}):\n${err_${name}}")
  endif()
  string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_${name} "${out_${name}}")
  list(LENGTH lines_${name} count)
  math(EXPR wanted "${FRAMES} + 1")
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "jx run ${name} printed ${count} frames' checksums, not ${wanted}")
  endif()
endforeach()
# Run b's barrier waits: one a frame, none in a game of one machine.
math(EXPR wanted "${FRAMES} + 1")
string(REGEX MATCHALL "frame [0-9]+ sync wait [0-9]+ us" waits_b "${out_b}")
string(REGEX MATCHALL "frame [0-9]+ sync wait 0 us" idle_b "${out_b}")
list(LENGTH waits_b count)
list(LENGTH idle_b idle)
if(NOT count EQUAL wanted OR NOT idle EQUAL count)
  message(FATAL_ERROR "jx run b printed ${count} frames' barrier waits (${idle} of 0 us), not "
    "${wanted} of 0 us: see ${WORK}/b.out")
endif()
# The frames up to the save: saving (a's quick save, b's early save) changes nothing of the game.
math(EXPR before "${SAVE_AT} + 1")
list(SUBLIST lines_a 0 ${before} head_a)
list(SUBLIST lines_b 0 ${before} head_b)
if(NOT head_a STREQUAL head_b)
  message(FATAL_ERROR "the two runs' world checksums differ: compare ${WORK}/a.out and ${WORK}/b.out")
endif()
# In the profile's folder under savegames.
file(GLOB_RECURSE saves ${WORK}/a/savegames/half.sjx ${WORK}/a/savegames/half.snf)
list(LENGTH saves saves)
if(NOT out_a MATCHES "frame ${SAVE_AT} saved as half" OR NOT saves EQUAL 2)
  message(FATAL_ERROR "jx run a did not save at frame ${SAVE_AT}:\n${out_a}\n${err_a}")
endif()
if(NOT out_b MATCHES "frame ${EARLY} saved as early")
  message(FATAL_ERROR "jx run b did not save at frame ${EARLY}:\n${out_b}\n${err_b}")
endif()
if(NOT out_a MATCHES "frame ${SAVE_AT} loaded world checksum [0-9a-f]+")
  message(FATAL_ERROR "jx run a did not load its save of frame ${SAVE_AT}:\n${err_a}")
endif()
file(GLOB_RECURSE half ${WORK}/a/savegames/half.sjx)
file(GLOB_RECURSE half_again ${WORK}/a/savegames/half-again.sjx)
expect_same_bytes("${half}" "${half_again}"
  "jx run a's save of frame ${SAVE_AT}, loaded and saved again at once (--resave)")
string(REGEX MATCH "frame ${SAVE_AT} loaded world checksum ([0-9a-f]+)" loaded "${out_a}")
set(saved_crc ${CMAKE_MATCH_1})
if(NOT out_b MATCHES "frame ${SAVE_AT} world checksum ${saved_crc}")
  message(FATAL_ERROR "the loaded game (${loaded}) is not the saved one: compare ${WORK}/a.out and ${WORK}/b.out")
endif()
# The frames after the load: the loaded game plays on as the game never loaded.
math(EXPR after "${FRAMES} - ${SAVE_AT}")
list(SUBLIST lines_a ${before} ${after} tail_a)
list(SUBLIST lines_b ${before} ${after} tail_b)
if(NOT tail_a STREQUAL tail_b)
  message(FATAL_ERROR "the loaded game plays on otherwise than the game never loaded: compare ${WORK}/a.out and ${WORK}/b.out")
endif()

# The saves loaded in processes of their own, each with only its own save's files.
file(GLOB_RECURSE quick_files ${WORK}/a/savegames/quicksave.sjx ${WORK}/a/savegames/quicksave.snf)
list(LENGTH quick_files quick_files)
if(NOT quick_files EQUAL 2)
  message(FATAL_ERROR "jx run a wrote no quick save with the key S:\n${err_a}")
endif()
set(saver_half a)
set(saver_quicksave a)
set(saver_early b)
set(frame_half ${SAVE_AT})
set(frame_early ${EARLY})
foreach(save half quicksave early)
  file(COPY ${WORK}/${saver_${save}}/savegames DESTINATION ${WORK}/${save}
    FILES_MATCHING PATTERN "${save}.s*")
  set(ARGS_${save} --headless --fixed-step --load ${save} --resave ${save}-again --frames ${FRAMES}
    --checksums)
endforeach()
run_together(half quicksave early)
foreach(save half quicksave early)
  if(NOT rc_${save} EQUAL 0)
    message(FATAL_ERROR "jx --load ${save} failed (${rc_${save}}):\n${err_${save}}")
  endif()
  if(NOT out_${save} MATCHES "frame ([0-9]+) loaded world checksum ([0-9a-f]+)\n")
    message(FATAL_ERROR "jx --load ${save} did not load:\n${err_${save}}")
  endif()
  set(frame ${CMAKE_MATCH_1})
  set(crc ${CMAKE_MATCH_2})
  if(DEFINED frame_${save} AND NOT frame EQUAL frame_${save})
    message(FATAL_ERROR "jx --load ${save} loaded frame ${frame}, not ${frame_${save}}")
  endif()
  if(frame GREATER_EQUAL FRAMES OR NOT out_b MATCHES "frame ${frame} world checksum ${crc}\n")
    message(FATAL_ERROR "the save ${save} loaded by a new process (frame ${frame}, ${crc}) is "
      "not the game never loaded at that frame: compare ${WORK}/${save}.out and ${WORK}/b.out")
  endif()
  string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_${save} "${out_${save}}")
  math(EXPR from "${frame} + 1")
  math(EXPR count "${FRAMES} - ${frame}")
  list(SUBLIST lines_b ${from} ${count} expected)
  if(NOT lines_${save} STREQUAL expected)
    message(FATAL_ERROR "the save ${save} loaded by a new process plays on otherwise than the "
      "game never loaded: compare ${WORK}/${save}.out and ${WORK}/b.out")
  endif()
  file(GLOB_RECURSE read ${WORK}/${save}/savegames/${save}.sjx)
  file(GLOB_RECURSE again ${WORK}/${save}/savegames/${save}-again.sjx)
  expect_same_bytes("${read}" "${again}"
    "the save ${save} loaded by a new process and saved again at once (--resave)")
  set(loaded_${save} ${frame})
endforeach()

list(GET lines_a -1 last)
message(STATUS "jx: two headless runs agree on every frame; one saved at frame ${SAVE_AT}, "
  "loaded its save and played on to frame ${FRAMES} (${last}), as did new processes that "
  "loaded that save, the quick save of frame ${loaded_quicksave} and the save of frame ${EARLY}; "
  "each load saved again at once writes the bytes it read")
