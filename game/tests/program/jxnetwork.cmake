# A network game of two game programs on the loopback by a player's input steps on each, headless
# on the fixed step: one hosts a session from the main menu through the session list and the
# lobby, the other refreshes the session list until the session is there, joins and makes its
# player ready, the host starts the shipped four-player level (the other two players the
# computer's); both play it for FRAMES running frames, leave it and quit from the main menu with
# code 0. Both must print the same world checksum for every frame they both ran, and at least
# FRAMES of them. The steps wait for the screens and the other machine (not for a count of
# frames), so that the two programs' speeds do not matter.
# -D JX=<program> -D STEPS=<host's steps> -D JOIN_STEPS=<joiner's steps> -D FREEPORT=<program>
# -D WORK=<folder> [-D FRAMES=<n>]
# The start and the level's load take most of the time (about 50 s of a run alone with the
# sanitizers); each lock-step frame about half a second more.
if(NOT FRAMES)
  set(FRAMES 20)
endif()
file(REMOVE_RECURSE ${WORK})
# Far beyond a run alone: on a machine loaded several times over, two programs through the menus
# and the level's load took five minutes.
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)

loopback_network(net)
set(ENV_host ${net})
set(ENV_join ${net})
set(ARGS_host --headless --fixed-step --checksums --frames ${FRAMES} --input ${STEPS})
set(ARGS_join --headless --fixed-step --checksums --frames ${FRAMES} --input ${JOIN_STEPS})
run_together(host join)

take_checksums(host "jx hosting")
take_checksums(join "jx joining")
# The frames both ran, from the first: each machine's game runs every frame in lock-step.
set(common ${count_host})
if(count_join LESS common)
  set(common ${count_join})
endif()
if(common LESS FRAMES)
  message(FATAL_ERROR "the machines ran ${count_host} and ${count_join} frames, not ${FRAMES} "
    "both: compare ${WORK}/host.out and ${WORK}/join.out")
endif()
list(SUBLIST lines_host 0 ${common} head_host)
list(SUBLIST lines_join 0 ${common} head_join)
if(NOT head_host STREQUAL head_join)
  math(EXPR last_index "${common} - 1")
  foreach(i RANGE ${last_index})
    list(GET head_host ${i} h)
    list(GET head_join ${i} j)
    if(NOT h STREQUAL j)
      message(FATAL_ERROR "the machines' world checksums part at \"${h}\" (host) and \"${j}\" "
        "(joiner): compare ${WORK}/host.out and ${WORK}/join.out")
    endif()
  endforeach()
endif()
list(GET head_host -1 last)
message(STATUS "jx: a network game of two machines, hosted and joined through the menus, ran "
  "${common} frames with the same world checksums on both (${last})")
