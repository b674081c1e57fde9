# expect_refusal(<what> <exit code> <pattern> <command...>): the command must end with the exit
# code and say something that matches the pattern (on either stream), else the check fails
# naming what was tried.
function(expect_refusal what code pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 120)
  if(NOT rc EQUAL code OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "jx ${what}: exit ${rc} (expected ${code}), said:\n${out}${err}")
  endif()
endfunction()
