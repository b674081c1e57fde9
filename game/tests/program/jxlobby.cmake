# A whole network game of four game programs started as a lobby program starts them (jx launch,
# each with a settings file of its own in JX_LOBBY_SETTINGS: one hosting the lobby's session,
# three joining it by its instance at the loopback address), on the loopback under the network
# faults of FAULTS (JX_NET_FAULTS: lost, duplicated, reordered, corrupted and delayed messages),
# headless on the fixed step, by a player's input steps on each: the host sets up a timed game of
# no minutes in its set-up lobby and starts it once the three others are ready. All four must
# print the same world checksum for every frame, decide the game at the same frame, show the same
# results, carry out the same orders of each owner at the same frames (--record) and close from
# the end statistics with code 0.
# -D JX=<program> -D STEPS=<host's steps> -D JOIN_STEPS=<joiners' steps> -D FREEPORT=<program>
# -D WORK=<folder> [-D FAULTS=<JX_NET_FAULTS's value>]
if(NOT FAULTS)
  set(FAULTS loss=20,dup=20,reorder=40,corrupt=10,delay=20,seed=5)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(RUN_TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/netgame.cmake)

loopback_network(net)
string(UUID instance NAMESPACE 6ba7b810-9dad-11d1-80b4-00c04fd430c8 NAME "${WORK}" TYPE SHA1
  UPPER)
set(machines host join1 join2 join3)
foreach(name ${machines})
  set(role join)
  set(steps ${JOIN_STEPS})
  if(name STREQUAL "host")
    set(role host)
    set(steps ${STEPS})
  endif()
  file(WRITE ${WORK}/${name}.lobby "role = ${role}\nplayer = ${name}\naddress = 127.0.0.1\n"
    "session.name = Lobby game\nsession.instance = {${instance}}\n"
    "session.application = {A569BB80-575D-11D1-9C11-008048A9B101}\nsession.maxplayers = 4\n")
  set(ENV_${name} ${net} JX_NET_FAULTS=${FAULTS} JX_LOBBY_SETTINGS=${WORK}/${name}.lobby)
  set(ARGS_${name} launch --headless --fixed-step --checksums --record ${WORK}/${name}.jxr
    --input ${steps})
endforeach()
run_together(${machines})
# The end statistics (56) only: their OK closes a game a lobby started.
same_network_game(56 ${machines})
message(STATUS "jx: a network game started by a lobby under JX_NET_FAULTS=${FAULTS}: "
  "${net_summary}; each closed from its end statistics")
