# A recorded game with the game program headless: the skirmish level with its three computer
# players recorded for FRAMES running frames (--record) must give the committed recording byte
# for byte (RECORDING: the set-up, the orders carried out at their frames and the world checksum
# of every frame), and that recording replayed (--replay: its orders carried out in place of the
# players' own, nothing sent) must run every frame with the recorded checksum and say so, and,
# recorded in its turn, give the recording it replayed. The same
# recording with the checksum of frame ALTER changed must fail at that frame; a file that is no
# recording (STEPS), one cut short and a wrong command line are refused before a game starts.
# JX_UPDATE_CHECKSUMS=1 writes RECORDING anew from the run (say in the commit why the game
# changed).
# -D JX=<program> -D WORK=<folder> -D STEPS=<a text file> -D RECORDING=<committed recording>
# [-D FRAMES=<n>] [-D ALTER=<frame>]
if(NOT FRAMES)
  set(FRAMES 100)
endif()
if(NOT ALTER)
  set(ALTER 50)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The bytes of a recording: the offset of each frame's world checksum by frame number
# (offset_<frame>) and the number of orders it holds (recording_orders).
function(walk_recording path)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  # The little-endian number of n bytes at byte offset at.
  macro(number at n out)
    set(${out} "")
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      math(EXPR char "(${at} + ${i}) * 2")
      string(SUBSTRING "${hex}" ${char} 2 byte)
      set(${out} "${byte}${${out}}")
    endforeach()
    math(EXPR ${out} "0x${${out}}")
  endmacro()
  # The set-up: 55 bytes, then the level's name.
  number(53 2 name)
  math(EXPR at "55 + ${name}")
  set(orders 0)
  while(at LESS size)
    number(${at} 1 tag)
    if(NOT tag EQUAL 70) # 'F'
      break()
    endif()
    math(EXPR field "${at} + 1")
    number(${field} 4 frame)
    math(EXPR field "${at} + 6")
    set(offset_${frame} ${field} PARENT_SCOPE)
    math(EXPR field "${at} + 10")
    number(${field} 2 count)
    math(EXPR at "${at} + 12")
    math(EXPR orders "${orders} + ${count}")
    while(count GREATER 0)
      number(${at} 1 bytes)
      math(EXPR at "${at} + 1 + ${bytes}")
      math(EXPR count "${count} - 1")
    endwhile()
  endwhile()
  set(recording_orders ${orders} PARENT_SCOPE)
endfunction()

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
expect_refusal("recording a game it does not start" 2 "--record keeps a game started by --level"
  ${JX} --headless --record ${WORK}/none.jxr)

set(replayed ${WORK}/replayed.jxr)
set(ARGS_replay --headless --checksums --replay ${RECORDING} --record ${replayed})
set(ARGS_altered --headless --replay ${altered})
if(update STREQUAL "1")
  run_together(replay altered)
else()
  run_together(record replay altered)
  if(NOT rc_record EQUAL 0)
    message(FATAL_ERROR "jx --record failed (${rc_record}):\n${err_record}")
  endif()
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
if(NOT recording_orders GREATER 0)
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

message(STATUS "jx: the skirmish recorded for ${FRAMES} frames (${recording_orders} orders) is "
  "the committed recording, replays with its checksums, and a replay fails at frame ${ALTER} "
  "when that frame's checksum was altered")
