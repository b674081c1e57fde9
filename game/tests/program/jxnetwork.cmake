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
# of frames), so that the two programs' speeds do not matter. Then the joining machine's
# recording, replayed on one machine alone (--replay: the network game's players and rules,
# nothing sent), must run every frame it recorded with the recorded world checksums.
# -D JX=<program> -D STEPS=<host's steps> -D JOIN_STEPS=<joiner's steps> -D FREEPORT=<program>
# -D WORK=<folder>
# The start and the level's load take most of the time (about 50 s of a run alone with the
# sanitizers); each lock-step frame about half a second more.
file(REMOVE_RECURSE ${WORK})
# Far beyond a run alone: on a machine loaded several times over, two programs through the menus
# and the level's load took five minutes.
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/netgame.cmake)

loopback_network(net)
set(ENV_host ${net})
set(ENV_join ${net})
set(ARGS_host --headless --fixed-step --checksums --record ${WORK}/host.jxr --input ${STEPS})
set(ARGS_join --headless --fixed-step --checksums --record ${WORK}/join.jxr --input ${JOIN_STEPS})
run_together(host join)
# The end statistics (56), the main menu (16) and its quit question (53).
same_network_game("56;16;53" host join)

string(REGEX MATCH "recorded ([0-9]+) frames in" recorded "${out_join}")
set(recorded_frames ${CMAKE_MATCH_1})
if(NOT recorded_frames GREATER 0)
  message(FATAL_ERROR "the joining machine said no count of recorded frames:\n${out_join}")
endif()
set(ARGS_replay --headless --checksums --replay ${WORK}/join.jxr)
run_together(replay)
if(NOT rc_replay EQUAL 0 OR NOT out_replay MATCHES
   "replay: the world checksums of all ${recorded_frames} frames compared match")
  message(FATAL_ERROR "the joining machine's recording of ${recorded_frames} frames replayed on "
    "one machine failed (${rc_replay}):\n${out_replay}\n${err_replay}")
endif()
message(STATUS "jx: a network game hosted and joined through the menus: ${net_summary}; both "
  "went back to the main menu; the joining machine's recording of ${recorded_frames} frames "
  "replays on one machine with its checksums")
