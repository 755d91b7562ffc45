# Runs one script with tessera and checks it against its directives:
#
#   // expect: TEXT          the next line of standard output (in order; all lines must match)
#   // expect-exit: N        the exit status (default 0)
#   // expect-stderr: TEXT   standard error contains TEXT
#   // args: WORD ...        words passed after the script
#   // flags: --messages     options passed before the command
#
# Usage: cmake -DTESSERA=path -DSCRIPT=file.tes [-DEXTRA_FLAGS=--no-fusion] -P RunScript.cmake

file(STRINGS ${SCRIPT} lines ENCODING UTF-8)
set(expected "")
set(expect_exit 0)
set(expect_stderr "")
set(args "")
set(flags "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*// expect: ?(.*)$")
    string(APPEND expected "${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^[ \t]*// expect-exit: *([0-9]+)")
    set(expect_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^[ \t]*// expect-stderr: ?(.*)$")
    list(APPEND expect_stderr "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*// args: ?(.*)$")
    separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*// flags: ?(.*)$")
    separate_arguments(flags UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(EXTRA_FLAGS)
  list(APPEND flags ${EXTRA_FLAGS})
endif()

execute_process(
  COMMAND ${TESSERA} ${flags} run ${SCRIPT} ${args}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc
  TIMEOUT 50)

set(failed FALSE)
if(NOT out STREQUAL expected)
  message("standard output differs\n--- expected ---\n${expected}--- got ---\n${out}---")
  set(failed TRUE)
endif()
if(NOT rc STREQUAL expect_exit)
  message("exit status ${rc}, expected ${expect_exit}")
  set(failed TRUE)
endif()
foreach(piece IN LISTS expect_stderr)
  string(FIND "${err}" "${piece}" at)
  if(at EQUAL -1)
    message("standard error lacks: ${piece}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "standard error was:\n${err}")
endif()
