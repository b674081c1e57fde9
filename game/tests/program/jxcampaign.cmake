# The campaign's missions with the game program headless on the fixed step, each started
# directly: the first opens with its own movie, a flight of one second that holds its events, then
# is won by its own events (they order the player's units to the crash site, and arriving there
# wins); the same mission saved while its movie plays and loaded at once is past the movie and
# must still run its events to the win (a load never plays the movie again); the second is lost when its countdown runs out with nobody on the
# ridge. A third run saves the first mission before its win, loads the save at once and must play
# on as the first, to the same win. A fourth plays the second mission by a player's input steps
# (STEPS): the player drives the APC with the hero aboard onto the ridge. That mission is won only
# by the hero himself standing on the ridge out of the APC, and he starts far from it on foot: its
# win shows that its hero actions did what it means them to (the start put him aboard at once,
# reaching the ridge let him out and walk off). A fifth plays it so too, saves it at a frame where
# its script holds a wait (the raiders' battalion is formed and waits before it makes for the
# ridge), a hero's block (the hero walks out of the APC), a countdown running on the screen and
# that battalion with its orders to come, loads the save at once and must play on as the fourth:
# the same world checksum and the same mission state (flags, countdowns and the clock shown,
# where each event's actions stand and what they wait on, the battalions) on every frame, until
# the wait has ended and the battalion is on its way. Every run stops some frames after its
# result, before the end countdown leaves the game. Each of the three loads saves the game again
# at once (--resave), and that save holds the same bytes as the save it loaded.
# -D JX=<program> -D STEPS=<the second mission's input steps> -D WORK=<folder>
file(REMOVE_RECURSE ${WORK})

# Six games of up to 240 frames at once.
set(RUN_TIMEOUT 800)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/samebytes.cmake)

set(common --headless --fixed-step --checksums)
set(ARGS_won ${common} --mission-state --level Campain/demo02.qlv --frames 200)
set(ARGS_lost ${common} --level eng/demo02.qlv --frames 240)
set(ARGS_reloaded ${ARGS_won} --save-at 60 mid --reload --resave mid-again)
set(ARGS_introsaved ${ARGS_won} --save-at 8 intro --reload --resave intro-again)
set(ARGS_held ${common} --mission-state --level eng/demo02.qlv --frames 110 --input ${STEPS})
set(ARGS_heldsaved ${ARGS_held} --save-at 72 ridge --reload --resave ridge-again)
run_together(won lost reloaded held heldsaved introsaved)

foreach(name won lost reloaded held heldsaved introsaved)
  if(NOT rc_${name} EQUAL 0)
    message(FATAL_ERROR "jx run ${name} failed (${rc_${name}}):\n${err_${name}}")
  endif()
endforeach()

# The result, once, at the frame the events decided it.
function(expect_result name word)
  string(REGEX MATCHALL "frame [0-9]+ the player [a-z]+" results "${out_${name}}")
  list(LENGTH results count)
  if(NOT count EQUAL 1 OR NOT results MATCHES "the player ${word}$")
    message(FATAL_ERROR "jx run ${name}: expected one \"the player ${word}\", got "
      "\"${results}\"; see ${WORK}/${name}.out and .err")
  endif()
  set(result_${name} "${results}" PARENT_SCOPE)
endfunction()
expect_result(won wins)
expect_result(lost loses)
expect_result(reloaded wins)
expect_result(held wins)
expect_result(heldsaved wins)
expect_result(introsaved wins)

# Each save loaded at once and saved again at once (--resave) gives the bytes it was read from.
foreach(saved reloaded:mid introsaved:intro heldsaved:ridge)
  string(REPLACE ":" ";" saved "${saved}")
  list(GET saved 0 run)
  list(GET saved 1 save)
  file(GLOB_RECURSE read ${WORK}/${run}/savegames/${save}.sjx)
  file(GLOB_RECURSE again ${WORK}/${run}/savegames/${save}-again.sjx)
  expect_same_bytes("${read}" "${again}"
    "jx run ${run}'s save ${save}, loaded and saved again at once")
endforeach()

# The first mission's movie plays from the second frame for about a second (15 frames of 66 ms)
# and no event runs while it plays; the next frame runs the first event. No load plays it again.
string(REGEX MATCHALL "movie playing" playing "${out_won}")
list(LENGTH playing played)
if(played LESS 12 OR played GREATER 20 OR NOT out_won MATCHES "frame 2 mission [^\n]*movie playing")
  message(FATAL_ERROR "the first mission's movie played on ${played} frames, not from frame 2 "
    "for about a second; see ${WORK}/won.out")
endif()
if(out_won MATCHES "; events [^;\n]+; battalions[^\n]*movie playing")
  message(FATAL_ERROR "the first mission ran events while its movie played; see ${WORK}/won.out")
endif()
math(EXPR after "${played} + 2")
if(NOT out_won MATCHES "frame ${after} mission [^\n]*events start@1[^\n]*movie still")
  message(FATAL_ERROR "the first mission's events did not start at frame ${after}, the first "
    "after its movie; see ${WORK}/won.out")
endif()
foreach(name reloaded introsaved)
  # (CMake's "." takes line ends too: any frame after the load.)
  if(out_${name} MATCHES "loaded .*movie playing")
    message(FATAL_ERROR "the loaded game ${name} played the movie again; see ${WORK}/${name}.out")
  endif()
endforeach()
if(NOT out_introsaved MATCHES "frame 8 mission [^\n]*movie playing\nframe 8 saved as intro" OR
   NOT out_introsaved MATCHES "frame 8 loaded mission [^\n]*movie still")
  message(FATAL_ERROR "jx run introsaved did not save while the movie played and load past it; "
    "see ${WORK}/introsaved.out")
endif()

# The second mission's loss is its countdown's: of its 15 seconds fewer than one whole second is
# left after 14 seconds of 66 ms frames from the start of play (frame 213 and the frames the
# event and the print take).
string(REGEX REPLACE "frame ([0-9]+) .*" "\\1" lost_frame "${result_lost}")
if(lost_frame LESS 212 OR lost_frame GREATER 220)
  message(FATAL_ERROR "the second mission was lost at frame ${lost_frame}, not when its "
    "countdown ran out (about frame 215)")
endif()

if(NOT out_reloaded MATCHES "frame 60 saved as mid" OR
   NOT out_reloaded MATCHES "frame 60 loaded world checksum")
  message(FATAL_ERROR "jx run reloaded did not save and load at frame 60:\n${err_reloaded}")
endif()
# A game saved and loaded plays on as the one never saved: both runs of the first mission print
# the same checksum for every frame, before the save and after the load, and win at one frame.
string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_won "${out_won}")
string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines_reloaded "${out_reloaded}")
if(NOT lines_won STREQUAL lines_reloaded)
  message(FATAL_ERROR "the first mission's two runs differ: compare "
    "${WORK}/won.out and ${WORK}/reloaded.out")
endif()
if(NOT result_won STREQUAL result_reloaded)
  message(FATAL_ERROR "the first mission was won at \"${result_won}\" but after a save and "
    "load at \"${result_reloaded}\"")
endif()
# The second mission saved mid-way: at the saved frame its script holds all four, and the loaded
# game holds what the saved one held.
string(REGEX MATCH "frame 72 mission [^\n]*" saved_state "${out_held}")
function(expect_pending pattern what)
  if(NOT saved_state MATCHES "${pattern}")
    message(FATAL_ERROR "the second mission's save at frame 72 holds no ${what}: "
      "\"${saved_state}\"")
  endif()
endfunction()
expect_pending("countdowns raid=[0-9]+ms[^ a-z]" "running countdown")
expect_pending("shown raid 00:[0-9][0-9] style B" "countdown on the screen (in its style)")
expect_pending("raiders@2 at 3 blocked 1" "wait (the raiders')")
expect_pending("dropoff@1 at 1 blocked 1" "hero's block (his walk out of the APC)")
expect_pending("battalions 1: [1-9] of [1-9], [0-9] arrived, rally 0.00 0.00"
  "battalion waiting for its orders")
if(NOT out_heldsaved MATCHES "frame 72 saved as ridge" OR
   NOT out_heldsaved MATCHES "frame 72 loaded world checksum")
  message(FATAL_ERROR "jx run heldsaved did not save and load at frame 72:\n${err_heldsaved}")
endif()
string(REGEX MATCH "frame 72 loaded mission [^\n]*" loaded_state "${out_heldsaved}")
string(REPLACE "loaded mission" "mission" loaded_state "${loaded_state}")
if(NOT loaded_state STREQUAL saved_state)
  message(FATAL_ERROR "the loaded mission is not the saved one:\n  saved:  ${saved_state}\n"
    "  loaded: ${loaded_state}")
endif()
# Within the frames compared the wait ends and the battalion gets its rally point; the win
# stopped the countdown and took its clock off the screen.
string(REGEX MATCH "frame 110 mission [^\n]*" last_state "${out_held}")
if(NOT last_state MATCHES "raiders@2 done" OR NOT last_state MATCHES "rally 32.00 32.00")
  message(FATAL_ERROR "the raiders' wait did not end by frame 110: \"${last_state}\"")
endif()
if(NOT last_state MATCHES "raid=[0-9]+ms stopped; shown;")
  message(FATAL_ERROR "the won mission's stopped countdown is still on the screen at frame 110: "
    "\"${last_state}\"")
endif()
string(REGEX MATCHALL "frame [0-9]+ (world checksum|mission) [^\n]*" lines_held "${out_held}")
string(REGEX MATCHALL "frame [0-9]+ (world checksum|mission) [^\n]*" lines_heldsaved
  "${out_heldsaved}")
if(NOT lines_held STREQUAL lines_heldsaved)
  message(FATAL_ERROR "the second mission saved and loaded plays on otherwise: compare "
    "${WORK}/held.out and ${WORK}/heldsaved.out")
endif()

message(STATUS "jx: the first mission won (${result_won}; after a save and load: "
  "${result_reloaded}), the second lost (${result_lost}) and won by input steps "
  "(${result_held}; saved with a wait, a hero's block, a countdown and a battalion pending and "
  "loaded: ${result_heldsaved})")
