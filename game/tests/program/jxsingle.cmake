# A whole single-player game by a player's input steps, headless on the fixed step: from the main
# menu a new profile is made on the profile screens, the campaign's first mission is chosen and won
# by its events, its end statistics lead back to the main menu, the campaign's second mission is
# chosen and lost when its countdown runs out, its end statistics lead back to the main menu and
# the main menu's quit ends the program with code 0. Every screen the steps reach is checked in
# its order, and each mission's result; the end statistics play the win and the lose song and
# show the game's time, the score and the objectives' marks, and the won mission's score is
# written into the high-score file. A second run plays the same steps beside the first with the
# same world checksum on every frame, saves its first mission mid-way and stops some frames after
# its win; a third process, from the main menu, picks that save on the load-game screen (the
# main menu's Load button) and plays on with the checksums of the first run, never saved.
# -D JX=<program> -D STEPS=<steps file> -D LOAD_STEPS=<the load's steps file> -D WORK=<folder>
file(REMOVE_RECURSE ${WORK})
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

# The first mission is won at about frame 176 of its 66 ms frames; the second run saves it at
# SAVE_AT and leaves it at AGAIN_FRAMES, the loaded game runs LOADED_FRAMES frames more.
set(SAVE_AT 120)
set(AGAIN_FRAMES 185)
set(LOADED_FRAMES 8)
set(ARGS_single --headless --fixed-step --checksums --input ${STEPS})
set(ARGS_again ${ARGS_single} --save-at ${SAVE_AT} mid --frames ${AGAIN_FRAMES})
run_together(single again)
take_checksums(single "jx by its input steps")
take_checksums(again "jx by its input steps, again")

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

# The end statistics of each mission: the song of its outcome, the game's time up to the frame
# that decided it (whole seconds of 66 ms frames), the score, and the objectives' marks: the first
# mission's events complete its first objective and win, the second's none.
string(REGEX MATCHALL "frame [0-9]+ the player [a-z]+" decided "${out_single}")
string(REGEX MATCHALL "end statistics: [^\n]*" stats "${out_single}")
list(LENGTH stats count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two missions' end statistics, got \"${stats}\":\n${out_single}")
endif()
set(song_0 "..\\sfx\\win\\win.dsf")
set(song_1 "..\\sfx\\lose\\lose.dsf")
set(marks_0 "tick cross")
set(marks_1 "cross cross")
string(CONCAT shown_pattern "^end statistics: song ([^,]+), time +([0-9]+) min : +([0-9]+) sec, "
  "score ([0-9]+), marks (.*)$")
foreach(i 0 1)
  list(GET stats ${i} shown)
  list(GET decided ${i} result)
  string(REGEX REPLACE "frame ([0-9]+) .*" "\\1" frame "${result}")
  if(NOT shown MATCHES "${shown_pattern}")
    message(FATAL_ERROR "unexpected end statistics \"${shown}\"")
  endif()
  set(song "${CMAKE_MATCH_1}")
  math(EXPR seconds "${CMAKE_MATCH_2} * 60 + ${CMAKE_MATCH_3}")
  set(score_${i} "${CMAKE_MATCH_4}")
  set(marks "${CMAKE_MATCH_5}")
  math(EXPR least "${frame} * 66 / 1000")
  math(EXPR most "(${frame} + 2) * 66 / 1000")
  if(NOT song STREQUAL song_${i} OR seconds LESS least OR seconds GREATER most OR
     NOT marks STREQUAL marks_${i})
    message(FATAL_ERROR "the end statistics after \"${result}\" show \"${shown}\", not the "
      "song ${song_${i}}, ${least} to ${most} s and the marks \"${marks_${i}}\"")
  endif()
endforeach()
# The won mission's score beat the table's and is written under the profile's name; the lost
# one's 0 leaves the second mission's default entry.
string(REGEX MATCH "[1-9][0-9]*$" won_score "${score_0}")
file(READ ${WORK}/single/bin/hiscores.qed hiscores)
string(REGEX REPLACE "[ \t\n]+" " " hiscores "${hiscores}")
if(NOT won_score OR
   NOT hiscores MATCHES "text[(]\"Recovery\"[)] score[(]${won_score}[)] name[(]\"Tess\"[)]" OR
   NOT hiscores MATCHES "text[(]\"Ridge Line\"[)] score[(]2000[)] name[(]\"KEM\"[)]")
  message(FATAL_ERROR "the first mission's score ${won_score} by Tess is not the high score "
    "written in ${WORK}/single/bin/hiscores.qed:\n${hiscores}")
endif()

# The second run: the same checksums on every frame up to where it left the first mission, some
# frames after the same win, its save at frame SAVE_AT changing nothing.
list(SUBLIST lines_single 0 ${count_again} head_single)
math(EXPR wanted "${AGAIN_FRAMES} + 1")
string(REGEX MATCH "frame [0-9]+ the player [a-z]+" result_again "${out_again}")
list(GET decided 0 result_single)
if(NOT count_again EQUAL wanted OR NOT lines_again STREQUAL head_single OR
   NOT result_again STREQUAL result_single)
  message(FATAL_ERROR "the second run (${count_again} frames, \"${result_again}\") did not play "
    "the first mission as the first: compare ${WORK}/single.out and ${WORK}/again.out")
endif()
if(NOT out_again MATCHES "frame ${SAVE_AT} saved as mid")
  message(FATAL_ERROR "the second run did not save at frame ${SAVE_AT}:\n${out_again}")
endif()

# The save loaded through the load-game screen by a new process of the same profile, whose
# folder also holds a save that does not load, listed before it: the steps pick the second.
set(home ${WORK}/loaded)
file(COPY ${WORK}/again/bin/Tess.qcm DESTINATION ${home}/bin)
file(COPY ${WORK}/again/savegames/Tess DESTINATION ${home}/savegames)
file(COPY_FILE ${home}/savegames/Tess/mid.snf ${home}/savegames/Tess/broken.snf)
file(WRITE ${home}/savegames/Tess/broken.sjx "")
math(EXPR until "${SAVE_AT} + ${LOADED_FRAMES}")
set(ARGS_loaded --headless --fixed-step --checksums --input ${LOAD_STEPS} --frames ${until})
run_together(loaded)
take_checksums(loaded "jx loading a save through the main menu")
# The main menu, the load-game screen, the load's question, the game.
string(REGEX MATCHALL "step [0-9]+ screen [0-9]+" loaded_screens "${out_loaded}")
string(REGEX REPLACE "step [0-9]+ screen " "" loaded_screens "${loaded_screens}")
if(NOT loaded_screens STREQUAL "16;27;53;0")
  message(FATAL_ERROR "loading through the main menu reached the screens \"${loaded_screens}\", "
    "not \"16;27;53;0\":\n${out_loaded}\n${err_loaded}")
endif()
# The saved frame's checksum and those of the frames after it, in the run never saved.
string(REGEX MATCH "^frame ([0-9]+) " first "${lines_single}")
math(EXPR from "${SAVE_AT} - ${CMAKE_MATCH_1}")
math(EXPR count "${LOADED_FRAMES} + 1")
list(SUBLIST lines_single ${from} ${count} expected)
if(NOT lines_loaded STREQUAL expected)
  message(FATAL_ERROR "the save loaded through the Load button plays on otherwise than the game "
    "never saved (frames ${SAVE_AT} to ${until}): compare ${WORK}/loaded.out and "
    "${WORK}/single.out")
endif()

message(STATUS "jx: a new profile, the first mission won, the second lost, back to the main menu "
  "and quit by input steps (${lines}; ${stats}); a second run alike to frame ${AGAIN_FRAMES} of "
  "the first mission, its save at frame ${SAVE_AT} loaded by the Load button and played on alike")
