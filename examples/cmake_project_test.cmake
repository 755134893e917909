# Builds a copy of the example project against the koru just built, runs its
# program, then changes the help source and builds again: the help is
# compiled afresh and nothing else needs asking. A mistake in the source
# then fails the build with a message at its line of the source, leaves the
# header as it was, and the check target lists it.
#   cmake -DEXAMPLE=<dir> -DWORK=<dir> -DKORU=<koru> -DMODULES=<dir>
#         -DGENERATOR=<generator> -DCOMPILER=<c++> -P cmake_project_test.cmake
# For another system, TOOLCHAIN names the toolchain file, EMULATOR what runs
# its programs here (wine) and SUFFIX the ending of their names (.exe): koru
# and the program then run through the emulator.
file(REMOVE_RECURSE ${WORK})
file(COPY ${EXAMPLE}/ DESTINATION ${WORK}/src)

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(system_options "")
if(TOOLCHAIN)
  set(system_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                     -DCMAKE_CROSSCOMPILING_EMULATOR=${EMULATOR})
endif()
run(${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_MODULE_PATH=${MODULES}
    -DKORU_EXECUTABLE=${KORU} ${system_options})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${EMULATOR} ${WORK}/build/editor${SUFFIX})
# A Windows program's own output ends its lines with CR LF.
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT out STREQUAL "1 The editor\n2 Saving\n")
  message(FATAL_ERROR "the example printed:\n${out}")
endif()

# A later modification time than the outputs', however coarse the clock.
run(${CMAKE_COMMAND} -E sleep 1)
file(APPEND ${WORK}/src/editor.txt "\n.topic Printing\nPrinting\n")
run(${CMAKE_COMMAND} --build ${WORK}/build)
file(READ ${WORK}/build/editor_help/editor.h header)
if(NOT header MATCHES "hcPrinting += 3")
  message(FATAL_ERROR "the header was not compiled again:\n${header}")
endif()

# A failed build points at the source and leaves the header it had.
file(APPEND ${WORK}/src/editor.txt "\n.topicX\n")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "editor.txt:[0-9]+:2: error: TOPIC expected")
  message(FATAL_ERROR "the failed build said (${status}):\n${out}${err}")
endif()
file(READ ${WORK}/build/editor_help/editor.h failed_header)
if(NOT failed_header STREQUAL header)
  message(FATAL_ERROR "the failed build changed the header:\n${failed_header}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target editor_help_check
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "1 error, 0 warnings")
  message(FATAL_ERROR "the check target said (${status}):\n${out}${err}")
endif()
