# A recorded game with the game program headless: the skirmish level with its three computer
# players recorded for FRAMES running frames (--record) must give the committed recording byte
# for byte (RECORDING: the set-up, the orders carried out at their frames and the world checksum
# of every frame), and that recording replayed (--replay: its orders carried out in place of the
# players' own, nothing sent) must run every frame with the recorded checksum and say so, and,
# recorded in its turn, give the recording it replayed. The same
# recording with the checksum of frame ALTER changed must fail at that frame; a file that is no
# recording (STEPS), one cut short and a wrong command line are refused before a game starts.
# A skirmish started through the menus by input steps (MENU_STEPS) and recorded for MENU_FRAMES
# frames keeps its four players and the world checksum of every frame it ran, and its recording
# replayed (the level started directly with the recorded set-up) runs every frame with the
# recorded checksums.
# JX_UPDATE_CHECKSUMS=1 writes RECORDING anew from the run (say in the commit why the game
# changed).
# -D JX=<program> -D WORK=<folder> -D STEPS=<a text file> -D RECORDING=<committed recording>
# -D MENU_STEPS=<input steps> [-D FRAMES=<n>] [-D ALTER=<frame>] [-D MENU_FRAMES=<n>]
if(NOT FRAMES)
  set(FRAMES 100)
endif()
if(NOT MENU_FRAMES)
  set(MENU_FRAMES 30)
endif()
if(NOT ALTER)
  set(ALTER 50)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/recording.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/refusal.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

set(recorded ${WORK}/recorded.jxr)
set(ARGS_record --headless --level User/demo02.qlv --frames ${FRAMES} --checksums
  --record ${recorded})
set(update "$ENV{JX_UPDATE_CHECKSUMS}")
if(update STREQUAL "1")
  run_together(record)
  if(NOT rc_record EQUAL 0)
    message(FATAL_ERROR "jx --record failed (${rc_record}):\n${err_record}")
  endif()
  file(COPY_FILE ${recorded} ${RECORDING})
  message(STATUS "jx: wrote the recording of the run to ${RECORDING}")
endif()

# The committed recording with frame ALTER's checksum changed, and cut short.
set(altered ${WORK}/altered.jxr)
set(cut ${WORK}/cut.jxr)
file(COPY_FILE ${RECORDING} ${altered})
walk_recording(${RECORDING})
set(skirmish_orders ${recording_orders})
if(NOT DEFINED offset_${ALTER})
  message(FATAL_ERROR "${RECORDING} holds no frame ${ALTER}")
endif()
execute_process(COMMAND sh -c
  "printf '\\357\\276\\255\\336' | dd of='${altered}' bs=1 seek=${offset_${ALTER}} conv=notrunc"
  RESULT_VARIABLE rc ERROR_QUIET)
file(SIZE ${RECORDING} size)
math(EXPR half "${size} / 2")
execute_process(COMMAND sh -c "head -c ${half} '${RECORDING}' > '${cut}'" RESULT_VARIABLE rc_cut)
if(NOT rc EQUAL 0 OR NOT rc_cut EQUAL 0)
  message(FATAL_ERROR "the altered and the cut recordings were not made (${rc}, ${rc_cut})")
endif()

expect_refusal("with a file that is no recording" 2 "not a recorded game" ${JX} --headless
  --replay ${STEPS})
expect_refusal("with a recording cut short" 2 "cut short" ${JX} --headless --replay ${cut})
expect_refusal("with a replay and a level" 2 "--replay starts the recorded game" ${JX}
  --headless --replay ${RECORDING} --level User/demo02.qlv)
expect_refusal("recording a game --reload replaces" 2 "--record keeps one game" ${JX}
  --headless --level User/demo02.qlv --save-at 5 again --reload --record ${WORK}/none.jxr)

set(replayed ${WORK}/replayed.jxr)
set(ARGS_replay --headless --checksums --replay ${RECORDING} --record ${replayed})
set(ARGS_altered --headless --replay ${altered})
set(menus ${WORK}/menus.jxr)
set(ARGS_menus --headless --input ${MENU_STEPS} --frames ${MENU_FRAMES} --checksums
  --record ${menus})
if(update STREQUAL "1")
  run_together(replay altered menus)
else()
  run_together(record replay altered menus)
  if(NOT rc_record EQUAL 0)
    message(FATAL_ERROR "jx --record failed (${rc_record}):\n${err_record}")
  endif()
endif()
if(NOT rc_menus EQUAL 0)
  message(FATAL_ERROR "jx --input --record failed (${rc_menus}):\n${err_menus}")
endif()

function(expect_committed file why)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${file} ${RECORDING}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${file} is not the committed recording ${RECORDING}: ${why}")
  endif()
endfunction()
# The recording is the committed one, and it holds orders.
expect_committed(${recorded}
  "the game runs otherwise (JX_UPDATE_CHECKSUMS=1 writes it anew)")
# The replay, recorded in its turn, carried out the recorded orders at their frames and no
# other: none of the players' own went through.
expect_committed(${replayed} "the replay carried out other orders than the ones it replayed")
if(NOT skirmish_orders GREATER 0)
  message(FATAL_ERROR "the skirmish's recording holds no order")
endif()

# The replay runs every frame with the recorded checksums, and prints the recording run's.
if(NOT rc_replay EQUAL 0)
  message(FATAL_ERROR "jx --replay failed (${rc_replay}):\n${out_replay}\n${err_replay}")
endif()
math(EXPR wanted "${FRAMES} + 1")
if(NOT out_replay MATCHES "replay: the world checksums of all ${wanted} frames compared match")
  message(FATAL_ERROR "jx --replay did not compare all ${wanted} frames:\n${out_replay}")
endif()
string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_record "${out_record}")
string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_replay "${out_replay}")
if(NOT lines_record STREQUAL lines_replay)
  message(FATAL_ERROR "the replay's world checksums are not the recording run's: compare "
    "${WORK}/record.out and ${WORK}/replay.out")
endif()

# The altered recording fails at the altered frame.
if(NOT rc_altered EQUAL 1 OR NOT err_altered MATCHES
   "replay: frame ${ALTER} world checksum [0-9a-f]+, recorded deadbeef")
  message(FATAL_ERROR "jx --replay of a recording whose frame ${ALTER} was altered: exit "
    "${rc_altered}:\n${err_altered}")
endif()

# The game started through the menus: its recording keeps a level's start, the four players, the
# computer players' first orders and the world checksum of every frame the game printed.
foreach(frame RANGE ${FRAMES})
  unset(checksum_${frame})
endforeach()
walk_recording(${menus})
if(NOT recording_origin EQUAL 0 OR NOT recording_players EQUAL 4 OR NOT recording_orders GREATER 0)
  message(FATAL_ERROR "the recording of the game started through the menus holds origin "
    "${recording_origin}, ${recording_players} players and ${recording_orders} orders, not a "
    "level's, four and the computer players' first")
endif()
string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_menus "${out_menus}")
list(LENGTH lines_menus menu_lines)
if(menu_lines LESS ${MENU_FRAMES})
  message(FATAL_ERROR "the game started through the menus printed ${menu_lines} checksums")
endif()
foreach(line ${lines_menus})
  string(REGEX REPLACE "frame ([0-9]+) world checksum ([0-9a-f]+)" "\\1;\\2" pair "${line}")
  list(GET pair 0 frame)
  list(GET pair 1 sum)
  math(EXPR sum "0x${sum}")
  if(NOT DEFINED checksum_${frame} OR NOT checksum_${frame} EQUAL sum)
    message(FATAL_ERROR "the recording of the game started through the menus does not keep "
      "${line} (it holds '${checksum_${frame}}')")
  endif()
endforeach()

# That recording replayed: the game started without the menus plays as the one started through
# them, frame by frame.
set(ARGS_menus_replay --headless --checksums --replay ${menus})
run_together(menus_replay)
math(EXPR wanted "${MENU_FRAMES} + 1")
if(NOT rc_menus_replay EQUAL 0 OR NOT out_menus_replay MATCHES
   "replay: the world checksums of all ${wanted} frames compared match")
  message(FATAL_ERROR "the replay of the game started through the menus failed "
    "(${rc_menus_replay}):\n${out_menus_replay}\n${err_menus_replay}")
endif()

message(STATUS "jx: the skirmish recorded for ${FRAMES} frames (${skirmish_orders} orders) is "
  "the committed recording, replays with its checksums, and a replay fails at frame ${ALTER} "
  "when that frame's checksum was altered; the skirmish started through the menus is recorded "
  "with its players and checksums and replays with them")
