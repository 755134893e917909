# The Windows programs as a zip (cpack -G ZIP in the build folder): the
# programs in bin/, their manual pages as text in doc/, the licence, and the
# CMake module with koru_add_help in cmake/.
find_program(KORU_GROFF groff REQUIRED)
set(manual_texts "")
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/*.1)
foreach(page IN LISTS manual_pages)
  cmake_path(GET page STEM name)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/doc/${name}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
    COMMAND ${KORU_GROFF} -man -Tascii -P-cbou ${page} > ${text}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND manual_texts ${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${manual_texts})

install(TARGETS koru koru-decompile koru-view RUNTIME DESTINATION bin)
install(FILES ${manual_texts} DESTINATION doc)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/koru_help.cmake DESTINATION cmake)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME koru)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME koru-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
