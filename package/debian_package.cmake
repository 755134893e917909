# `cpack -G DEB` in the build folder makes a Debian package of the install.
set(CPACK_PACKAGE_NAME koru)
set(CPACK_PACKAGE_VENDOR "The koru developers")
set(CPACK_PACKAGE_CONTACT "The koru developers <koru@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "help compiler for text-mode applications, with viewer and decompiler")
set(CPACK_PACKAGE_DESCRIPTION
    "koru compiles plain-text help sources, with topics, wrapped and fixed\nparagraphs and cross references, into the binary help files that text-mode\napplications show, and writes a C or C++ header of the topics' context\nnumbers. koru-view shows, prints, checks and exports compiled help;\nkoru-decompile gives a help source back. The help model is included as a\nlibrary, libkoru-help, with its headers and a CMake package.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The koru developers <koru@users.noreply.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
