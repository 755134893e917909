# koru_add_help(<target> <source> [SYMBOL_FORM const|c] [OUTPUT_DIR <dir>]
#               [DIAGNOSTICS classic|gnu|json|sarif] [CHECK TEST|TARGET])
#
# Compiles a help source at build time into <dir>/<base>.HLP and its symbol
# file (<base>.h in the c form, <base>.H in the const form), again whenever
# the source changes. <target> is an interface library: linking to it makes
# a program wait for the help file and puts <dir> on its include path, so
# that `#include "<base>.h"` finds the topic constants. The target's
# properties KORU_HELP_FILE and KORU_SYMBOL_FILE hold the two paths.
#
# Messages come in the gnu form (source:line:column, on standard error)
# unless DIAGNOSTICS names another, so that a build log and an IDE point at
# the help source. A compile that fails leaves the outputs as they were, so
# no empty header is left behind. CHECK TEST adds the test <target>_check,
# CHECK TARGET the target <target>_check, which run koru --check on the
# source: every problem in one run, nothing written.
#
# The compiler is the koru target when the project builds it, otherwise
# the program named by KORU_EXECUTABLE, otherwise the koru of an installed
# package (koru::koru, from find_package(koru)), otherwise koru on the PATH.
# A build for another system (koru.exe built by MinGW on Linux, say) runs a
# compiler built for that system through CMAKE_CROSSCOMPILING_EMULATOR
# (wine); a KORU_EXECUTABLE without the system's executable suffix is the
# build machine's own koru and runs as it is.
#
# The same as a Make rule:
#   guide.HLP guide.h: guide.txt
#   	koru --force --quiet --diagnostics=gnu --symbol-form=c guide.txt guide.HLP guide.h
function(koru_add_help target source)
  cmake_parse_arguments(PARSE_ARGV 2 KORU "" "SYMBOL_FORM;OUTPUT_DIR;DIAGNOSTICS;CHECK" "")
  if(KORU_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "koru_add_help: unknown arguments ${KORU_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT KORU_SYMBOL_FORM)
    set(KORU_SYMBOL_FORM const)
  endif()
  if(KORU_SYMBOL_FORM STREQUAL "c")
    set(symbol_extension .h)
  elseif(KORU_SYMBOL_FORM STREQUAL "const")
    set(symbol_extension .H)
  else()
    message(FATAL_ERROR "koru_add_help: SYMBOL_FORM is const or c, not ${KORU_SYMBOL_FORM}")
  endif()
  if(NOT KORU_DIAGNOSTICS)
    set(KORU_DIAGNOSTICS gnu)
  endif()
  if(KORU_CHECK AND NOT KORU_CHECK MATCHES "^(TEST|TARGET)$")
    message(FATAL_ERROR "koru_add_help: CHECK is TEST or TARGET, not ${KORU_CHECK}")
  endif()
  if(NOT KORU_OUTPUT_DIR)
    set(KORU_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/${target})
  endif()

  if(TARGET koru)
    set(compiler $<TARGET_FILE:koru>)
    set(compiler_target koru)
  elseif(NOT KORU_EXECUTABLE AND TARGET koru::koru)
    set(compiler $<TARGET_FILE:koru::koru>)
    set(compiler_target koru::koru)
  else()
    if(NOT KORU_EXECUTABLE)
      find_program(KORU_EXECUTABLE koru REQUIRED)
    endif()
    set(compiler ${KORU_EXECUTABLE})
    set(compiler_target ${KORU_EXECUTABLE})
  endif()
  set(for_target_system TRUE)
  if(compiler STREQUAL KORU_EXECUTABLE AND CMAKE_EXECUTABLE_SUFFIX
     AND NOT KORU_EXECUTABLE MATCHES "${CMAKE_EXECUTABLE_SUFFIX}$")
    set(for_target_system FALSE)
  endif()
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND for_target_system)
    set(compiler ${CMAKE_CROSSCOMPILING_EMULATOR} ${compiler})
  endif()

  get_filename_component(source_path ${source} ABSOLUTE)
  get_filename_component(base ${source} NAME_WE)
  set(help_file ${KORU_OUTPUT_DIR}/${base}.HLP)
  set(symbol_file ${KORU_OUTPUT_DIR}/${base}${symbol_extension})
  add_custom_command(
    OUTPUT ${help_file} ${symbol_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORU_OUTPUT_DIR}
    COMMAND ${compiler} --force --quiet --diagnostics=${KORU_DIAGNOSTICS}
            --symbol-form=${KORU_SYMBOL_FORM}
            ${source_path} ${help_file} ${symbol_file}
    MAIN_DEPENDENCY ${source_path}
    DEPENDS ${compiler_target}
    COMMENT "Compiling help source ${source}"
    VERBATIM)
  add_custom_target(${target}_files ALL DEPENDS ${help_file} ${symbol_file})
  set(check_command ${compiler} --check --quiet
      --diagnostics=${KORU_DIAGNOSTICS} --symbol-form=${KORU_SYMBOL_FORM}
      ${source_path} ${help_file} ${symbol_file})
  if(KORU_CHECK STREQUAL "TEST")
    add_test(NAME ${target}_check COMMAND ${check_command})
  elseif(KORU_CHECK STREQUAL "TARGET")
    add_custom_target(${target}_check COMMAND ${check_command}
                      DEPENDS ${compiler_target}
                      COMMENT "Checking help source ${source}" VERBATIM)
  endif()

  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${KORU_OUTPUT_DIR})
  # Followed in the interface library's place by whatever links to it.
  add_dependencies(${target} ${target}_files)
  set_target_properties(${target} PROPERTIES KORU_HELP_FILE ${help_file}
                                             KORU_SYMBOL_FILE ${symbol_file})
endfunction()
