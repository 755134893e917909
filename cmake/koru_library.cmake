# koru_library(<name> [SOURCES <files...>] [TESTS <files...>]
#              [EXCLUDE <files...>] [RUNS_KORU]
#              DEPS <libs...> TEST_DEPS <libs...>)
# Builds the library koru_<name> and, when tests are on, the test program
# <name>_tests. Without SOURCES and TESTS the folder is the library: its
# sources, and its *_test.cpp files as the tests, but for the files named in
# EXCLUDE; files named *_main.cpp are left to the folder's own targets. A
# folder that holds two layers names the files of each. RUNS_KORU says that
# the tests run the real koru binary, so only they wait for it to be built.
# Of the files *_posix.cpp and *_win32.cpp (and their tests) only those of
# the target system are built.
if(WIN32)
  set(KORU_SYSTEM win32)
  set(KORU_OTHER_SYSTEM posix)
else()
  set(KORU_SYSTEM posix)
  set(KORU_OTHER_SYSTEM win32)
endif()

# Tests of programs built for another system run through the emulator
# (wine), which need not be there when they are built.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

function(koru_library name)
  cmake_parse_arguments(ARG "RUNS_KORU" "" "SOURCES;TESTS;EXCLUDE;DEPS;TEST_DEPS" ${ARGN})
  if(ARG_SOURCES OR ARG_TESTS)
    set(sources ${ARG_SOURCES})
    set(tests ${ARG_TESTS})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    list(FILTER sources EXCLUDE REGEX "(_test|_main)\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "_${KORU_OTHER_SYSTEM}\\.cpp$")
    list(FILTER tests EXCLUDE REGEX "_${KORU_OTHER_SYSTEM}_test\\.cpp$")
    foreach(file IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  if(sources)
    add_library(koru_${name} STATIC ${sources})
    target_include_directories(koru_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(koru_${name} PRIVATE ${KORU_WARNINGS})
    target_link_libraries(koru_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder of headers only.
    add_library(koru_${name} INTERFACE)
    target_include_directories(koru_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(koru_${name} INTERFACE ${ARG_DEPS})
  endif()
  if(WIN32)
    # Tests that stand on POSIX calls (FIFOs, links, signals, terminals) are
    # for POSIX systems only.
    foreach(test IN LISTS tests)
      file(STRINGS ${test} posix_calls REGEX
           "^#include <((unistd|fcntl|poll|signal|termios|dirent|sys/[a-z]+)\\.h|csignal)>")
      if(posix_calls)
        list(REMOVE_ITEM tests ${test})
      endif()
    endforeach()
  endif()
  if(KORU_TESTS AND tests)
    koru_program(${name}_tests ${tests}
                 DEPS koru_${name} ${ARG_TEST_DEPS} koru_testkit GTest::gtest GTest::gtest_main)
    if(ARG_RUNS_KORU)
      add_dependencies(${name}_tests koru)
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                           PROPERTIES ENVIRONMENT "KORU_BIN=$<TARGET_FILE:koru>")
    else()
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

# koru_program(<name> <sources...> [DEPS <libs...>])
# An executable built with the project's warnings.
function(koru_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${KORU_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# koru_split_debug_info(<target>)
# In a build with KORU_DEBUG_INFO, moves the debugging information of an installed binary into
# <binary>.debug beside it, leaving a link by which a debugger finds it, so
# that the packages can hold the binary stripped without losing it.
function(koru_split_debug_info target)
  if(NOT KORU_DEBUG_INFO OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  set(binary $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${binary}.debug
            ${binary}
    VERBATIM)
endfunction()
