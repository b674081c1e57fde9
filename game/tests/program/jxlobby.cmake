# A whole network game of four game programs started as a lobby program starts them (jx launch,
# each with a settings file of its own in JX_LOBBY_SETTINGS: one hosting the lobby's session,
# three joining it by its instance at the loopback address), on the loopback under the network
# faults of FAULTS (JX_NET_FAULTS: lost, duplicated, reordered, corrupted and delayed messages),
# headless on the fixed step, by a player's input steps on each: the host sets up a timed game of
# no minutes in its set-up lobby and starts it once the three others are ready. All four must
# print the same world checksum for every frame, decide the game at the same frame, show the same
# results, carry out the same orders of each owner at the same frames (--record) and close from
# the end statistics with code 0. With MINUTES the game lasts that many minutes (the host's steps
# type it in place of their 0): long enough for the humans' units to set off on routes, which
# every machine must then follow at the same frames (jx --routes), each only once all four
# players' reports that they found it have arrived and 8 frames have passed since the latest of
# them was found.
# -D JX=<program> -D STEPS=<host's steps> -D JOIN_STEPS=<joiners' steps> -D FREEPORT=<program>
# -D WORK=<folder> [-D FAULTS=<JX_NET_FAULTS's value>] [-D MINUTES=<n>]
if(NOT FAULTS)
  set(FAULTS loss=20,dup=20,reorder=40,corrupt=10,delay=20,seed=5)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(RUN_TIMEOUT 1200)
include(${CMAKE_CURRENT_LIST_DIR}/runtogether.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/netgame.cmake)

if(MINUTES)
  file(READ ${STEPS} steps)
  string(REPLACE "\n72 char 0\n" "\n72 char ${MINUTES}\n" timed "${steps}")
  if(timed STREQUAL steps)
    message(FATAL_ERROR "${STEPS} types no 0 minutes at frame 72")
  endif()
  set(STEPS ${WORK}/host.steps)
  file(WRITE ${STEPS} "${timed}")
endif()

# Fails unless every machine printed the same route lines and, on each, every route followed was
# agreed first, and agreed only after the reports of all the game's <humans> arrived and
# kAgreementFrames (8) frames after the latest frame they were found in. Sets routes_summary.
function(routes_followed_after_reports humans first)
  string(REGEX MATCHALL "frame [0-9]+ route [0-9]+ [a-z]+[ 0-9a-z]*" events "${out_${first}}")
  set(set_off 0)
  foreach(event ${events})
    string(REGEX MATCH "^frame ([0-9]+) route ([0-9]+) ([a-z]+)" _ "${event}")
    set(frame ${CMAKE_MATCH_1})
    set(route ${CMAKE_MATCH_2})
    set(what ${CMAKE_MATCH_3})
    if(what STREQUAL "report")
      string(REGEX MATCH "from ([0-9]+) done ([0-9]+)$" _ "${event}")
      if(agreed_${route})
        # A later request of the same number.
        set(agreed_${route})
        set(from_${route})
        set(done_${route} 0)
      endif()
      list(APPEND from_${route} ${CMAKE_MATCH_1})
      if(NOT done_${route} OR CMAKE_MATCH_2 GREATER done_${route})
        set(done_${route} ${CMAKE_MATCH_2})
      endif()
    elseif(what STREQUAL "agreed")
      if(NOT from_${route})
        message(FATAL_ERROR "${first}: route ${route} agreed at frame ${frame} with no report")
      endif()
      list(REMOVE_DUPLICATES from_${route})
      list(LENGTH from_${route} reporters)
      math(EXPR ripe "${done_${route}} + 8")
      if(NOT reporters EQUAL humans)
        message(FATAL_ERROR "${first}: route ${route} agreed at frame ${frame} with the reports "
          "of players \"${from_${route}}\" only, not of all ${humans}")
      endif()
      if(frame LESS ripe)
        message(FATAL_ERROR "${first}: route ${route} agreed at frame ${frame}, before frame "
          "${ripe} (8 after the latest report's ${done_${route}})")
      endif()
      set(agreed_${route} ${frame})
    elseif(what STREQUAL "followed")
      if(NOT agreed_${route})
        message(FATAL_ERROR "${first}: a unit set off on route ${route} at frame ${frame} before "
          "it was agreed")
      endif()
      math(EXPR set_off "${set_off} + 1")
      set(last "${route} found by frame ${done_${route}}, agreed at ${agreed_${route}}, followed at ${frame}")
    endif()
  endforeach()
  if(set_off EQUAL 0)
    message(FATAL_ERROR "${first}: no unit set off on a route in the game")
  endif()
  foreach(name ${ARGN})
    string(REGEX MATCHALL "frame [0-9]+ route [^\n]*" theirs "${out_${name}}")
    string(REGEX MATCHALL "frame [0-9]+ route [^\n]*" ours "${out_${first}}")
    if(NOT theirs STREQUAL ours)
      message(FATAL_ERROR "${first}'s and ${name}'s routes differ: compare "
        "${WORK}/${first}.out and ${WORK}/${name}.out")
    endif()
  endforeach()
  set(routes_summary "${set_off} routes followed on all at the same frames (the last, route ${last})"
    PARENT_SCOPE)
endfunction()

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
  set(ARGS_${name} launch --headless --fixed-step --checksums --routes --record ${WORK}/${name}.jxr
    --input ${steps})
endforeach()
run_together(${machines})
# The end statistics (56) only: their OK closes a game a lobby started.
same_network_game(56 ${machines})
message(STATUS "jx: a network game started by a lobby under JX_NET_FAULTS=${FAULTS}: "
  "${net_summary}; each closed from its end statistics")
if(MINUTES)
  routes_followed_after_reports(4 ${machines})
  message(STATUS "jx: in the game of ${MINUTES} minutes ${routes_summary}")
endif()
