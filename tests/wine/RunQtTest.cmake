# SPDX-License-Identifier: MIT
# Runs one Qt Test program under Wine and prints what it wrote: Wine does not pass a Qt Test's
# own output to the console, so the program writes it to a file instead.
#   cmake -DWINE=<the toolchain's Wine command, '|' between its words> -DTEST=<program.exe>
#         -DOUTPUT=<file> -P RunQtTest.cmake
string(REPLACE "|" ";" WINE "${WINE}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${WINE} "${TEST}" -o "${OUTPUT},txt" RESULT_VARIABLE result)
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" report)
    message("${report}")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST} ended with ${result}")
endif()
