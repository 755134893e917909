# koru_library(<folder> DEPS <libs...>)
# Builds the library koru_<folder> from the folder's sources and, when tests
# are on, the test program <folder>_tests from its *_test.cpp files.
# Files named *_main.cpp are left to the folder's own targets.
function(koru_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_main)\\.cpp$")
  if(sources)
    add_library(koru_${folder} STATIC ${sources})
    target_include_directories(koru_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(koru_${folder} PRIVATE ${KORU_WARNINGS})
    target_link_libraries(koru_${folder} PUBLIC ${ARG_DEPS})
  else()
    # A folder of headers only.
    add_library(koru_${folder} INTERFACE)
    target_include_directories(koru_${folder} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(koru_${folder} INTERFACE ${ARG_DEPS})
  endif()
  if(KORU_TESTS AND tests)
    add_executable(${folder}_tests ${tests})
    target_compile_options(${folder}_tests PRIVATE ${KORU_WARNINGS})
    target_link_libraries(${folder}_tests PRIVATE koru_${folder} ${ARG_TEST_DEPS}
                          koru_testkit GTest::gtest GTest::gtest_main)
    # End-to-end tests run the real binary.
    add_dependencies(${folder}_tests koru)
    gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "KORU_BIN=$<TARGET_FILE:koru>")
  endif()
endfunction()
