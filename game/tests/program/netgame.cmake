# The comparisons of a whole network game's machines (run by run_together, each with --checksums,
# --input and --record ${WORK}/<name>.jxr; the first name the host).
include(${CMAKE_CURRENT_LIST_DIR}/recording.cmake)

# same_network_game(<screens> <name>...): fails unless every machine ended with code 0, printed
# the same world checksum for every frame, decided the game once at the same frame (each says its
# own player's result), passed the screens <screens> (a list) after the running game, showed the
# same row for each of the four players in its end statistics and carried out the same orders of
# each owner at the same frames. Sets net_summary to a sentence of what they agreed on.
function(same_network_game screens first)
  set(names ${first} ${ARGN})
  foreach(name ${names})
    take_checksums(${name} "jx (${name})")
    string(REGEX MATCHALL "frame [0-9]+ the player [a-z]+" decided "${out_${name}}")
    string(REGEX REPLACE " the player [a-z]+" "" decided_${name} "${decided}")
    string(REGEX MATCHALL "step [0-9]+ screen [0-9]+" lines "${out_${name}}")
    set(screens_${name})
    set(after_game FALSE)
    foreach(line ${lines})
      string(REGEX REPLACE ".* screen " "" screen "${line}")
      # A frame between two screens shows none either.
      if(screen EQUAL 0)
        set(after_game TRUE)
      elseif(after_game)
        list(APPEND screens_${name} ${screen})
      endif()
    endforeach()
    string(REGEX MATCHALL "step [0-9]+ result [^\n]*" lines "${out_${name}}")
    set(results_${name})
    foreach(line ${lines})
      string(REGEX REPLACE "^step [0-9]+ " "" line "${line}")
      list(APPEND results_${name} "${line}")
    endforeach()
  endforeach()
  list(LENGTH decided_${first} decisions)
  if(NOT decisions EQUAL 1)
    message(FATAL_ERROR "${first} decided the game at \"${decided_${first}}\", not once")
  endif()
  list(LENGTH results_${first} rows)
  if(NOT rows EQUAL 4)
    message(FATAL_ERROR "${first}'s end statistics showed \"${results_${first}}\", not a row "
      "for each of the four players")
  endif()
  walk_recording(${WORK}/${first}.jxr)
  set(frames_first ${recording_frames})
  set(orders_count ${recording_orders})
  foreach(frame ${recording_frames})
    set(first_orders_${frame} "${orders_${frame}}")
  endforeach()
  foreach(name ${names})
    set(compare "compare ${WORK}/${first}.out and ${WORK}/${name}.out")
    # Every frame in lock-step, from the first to the game's end.
    if(NOT lines_${name} STREQUAL lines_${first})
      foreach(line ${lines_${name}})
        list(FIND lines_${first} "${line}" at)
        if(at LESS 0)
          message(FATAL_ERROR "${name} printed \"${line}\", ${first} did not: ${compare}")
        endif()
      endforeach()
      message(FATAL_ERROR "${first} ran ${count_${first}} frames, ${name} ${count_${name}}: "
        "${compare}")
    endif()
    if(NOT decided_${name} STREQUAL decided_${first})
      message(FATAL_ERROR "the game was decided at \"${decided_${first}}\" (${first}) and "
        "\"${decided_${name}}\" (${name}): ${compare}")
    endif()
    if(NOT screens_${name} STREQUAL screens)
      message(FATAL_ERROR "after the game ${name} showed the screens \"${screens_${name}}\", "
        "not \"${screens}\": ${compare}")
    endif()
    if(NOT results_${name} STREQUAL results_${first})
      message(FATAL_ERROR "the end statistics showed \"${results_${first}}\" (${first}) and "
        "\"${results_${name}}\" (${name}): ${compare}")
    endif()
    # The orders: each machine's recording holds every order it carried out, at its frame.
    walk_recording(${WORK}/${name}.jxr)
    if(NOT recording_frames STREQUAL frames_first)
      message(FATAL_ERROR "the recordings hold other frames: \"${frames_first}\" (${first}), "
        "\"${recording_frames}\" (${name})")
    endif()
    foreach(frame ${recording_frames})
      if(NOT first_orders_${frame} STREQUAL orders_${frame})
        message(FATAL_ERROR "the machines carried out other orders at frame ${frame}:\n"
          "${first}: ${first_orders_${frame}}\n${name}: ${orders_${frame}}\n"
          "(${WORK}/${first}.jxr and ${WORK}/${name}.jxr)")
      endif()
    endforeach()
  endforeach()
  # How many orders each owner gave, for the record.
  set(owners)
  foreach(frame ${frames_first})
    foreach(order ${first_orders_${frame}})
      string(REGEX MATCH "^owner [0-9]+" owner "${order}")
      string(REPLACE " " "_" owner "${owner}")
      if(NOT DEFINED count_${owner})
        set(count_${owner} 0)
        list(APPEND owners ${owner})
      endif()
      math(EXPR count_${owner} "${count_${owner}} + 1")
    endforeach()
  endforeach()
  set(per_owner)
  foreach(owner ${owners})
    list(APPEND per_owner "${owner}: ${count_${owner}}")
  endforeach()
  list(GET lines_${first} -1 last)
  list(LENGTH names machines)
  string(CONCAT summary "${machines} machines ran ${count_${first}} frames to the game's end "
    "with the same world checksums (${last}), decided it at ${decided_${first}}, carried out the "
    "same ${orders_count} orders (${per_owner}) at the same frames and showed the same results "
    "(${results_${first}})")
  set(net_summary "${summary}" PARENT_SCOPE)
endfunction()
