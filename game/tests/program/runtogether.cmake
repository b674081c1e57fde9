# Runs one game per name at the same time (the runs take most of the test's time), each in a user
# folder of its own with the arguments in ARGS_<name> (and the environment's NAME=VALUE words in
# ENV_<name>, when set); sets rc_, out_ and err_<name>. Each game
# runs under sh, which writes its output and exit status to files. A game with a text in
# KILL_<name> is killed (SIGKILL, exit status 137) once its output holds that text. RUN_TIMEOUT,
# when set before the include, gives the seconds all of them may take (400 otherwise). Nobody
# watches the games: each draws its level's scene on every DRAW_EVERY-th running frame (30
# unless set; 1 draws them all) and whenever it takes a picture. Their settings have
# antialiasing off (the software renderer then resolves no samples for each frame shown) unless
# ANTIALIASING is set on before the include, as a check comparing pictures with golden images made
# antialiased sets it.
if(NOT DEFINED RUN_TIMEOUT)
  set(RUN_TIMEOUT 400)
endif()
if(NOT DEFINED DRAW_EVERY)
  set(DRAW_EVERY 30)
endif()
function(run_together)
  set(commands)
  foreach(name ${ARGN})
    set(home ${WORK}/${name})
    file(MAKE_DIRECTORY ${home}/bin)
    # A settings file, so that the game starts no set-up program.
    if(ANTIALIASING)
      file(WRITE ${home}/bin/options.qed "options ( )\n")
    else()
      file(WRITE ${home}/bin/options.qed "options ( display ( antialiasing ( off ) ) )\n")
    endif()
    set(files "> '${WORK}/${name}.out' 2> '${WORK}/${name}.err'")
    set(rcfile "'${WORK}/${name}.rc'")
    if(DEFINED KILL_${name})
      # env becomes the game, so the shell holds the game's own process number. (No ';' in the
      # script: the list of commands would part there.)
      list(APPEND commands COMMAND sh -c
        "\"$@\" ${files} &
        game=$!
        until grep -qF '${KILL_${name}}' '${WORK}/${name}.out'
        do
          kill -0 $game 2> /dev/null || break
          sleep 0.1
        done
        kill -KILL $game 2> /dev/null
        wait $game
        echo $? > ${rcfile}"
        sh env JX_HOME=${home} ${ENV_${name}} ${JX} --draw-every ${DRAW_EVERY} ${ARGS_${name}})
    else()
      list(APPEND commands COMMAND sh -c
        "\"$@\" ${files} && echo 0 > ${rcfile} || echo $? > ${rcfile}"
        sh ${CMAKE_COMMAND} -E env JX_HOME=${home} ${ENV_${name}} ${JX} --draw-every ${DRAW_EVERY} ${ARGS_${name}})
    endif()
  endforeach()
  execute_process(${commands} TIMEOUT ${RUN_TIMEOUT})
  foreach(name ${ARGN})
    set(rc 1000)
    if(EXISTS ${WORK}/${name}.rc)
      file(STRINGS ${WORK}/${name}.rc rc LIMIT_COUNT 1)
    endif()
    file(READ ${WORK}/${name}.out out)
    file(READ ${WORK}/${name}.err err)
    set(rc_${name} ${rc} PARENT_SCOPE)
    set(out_${name} "${out}" PARENT_SCOPE)
    set(err_${name} "${err}" PARENT_SCOPE)
  endforeach()
endfunction()

# Fails unless the game of that name (run by run_together) ended with code 0, saying what it was;
# sets lines_<name> to its "frame N world checksum X" lines and count_<name> to their number.
function(take_checksums name what)
  if(NOT rc_${name} EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc_${name}}):\n${out_${name}}\n${err_${name}}")
  endif()
  string(REGEX MATCHALL "frame [0-9]+ world checksum [0-9a-f]+" lines "${out_${name}}")
  list(LENGTH lines count)
  set(lines_${name} ${lines} PARENT_SCOPE)
  set(count_${name} ${count} PARENT_SCOPE)
endfunction()

# Sets var to the environment's NAME=VALUE words of a network game on the loopback with an
# enumeration port of its own (FREEPORT's answer: other network checks may run at the same time):
# the machines of one game take the same words.
function(loopback_network var)
  execute_process(COMMAND ${FREEPORT} RESULT_VARIABLE rc OUTPUT_VARIABLE port
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT port MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no free port for the session's enumeration (${rc}): ${port}")
  endif()
  set(${var} JX_NET_LISTEN=127.0.0.1 JX_NET_GAME_PORT=0 JX_NET_ENUM_PORT=${port}
    JX_NET_BROADCAST=127.255.255.255 JX_NET_ENUM_MS=500 JX_NET_CONNECT_MS=5000
    JX_NET_HEARTBEAT_MS=200 JX_NET_SILENCE_MS=30000 PARENT_SCOPE)
endfunction()
