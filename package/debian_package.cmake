# `cpack -G DEB` in the build folder makes the Debian packages of the
# install, split as Debian splits a tool with a library: koru (the
# programs), libkoru-help<N> (the shared library) and libkoru-help-dev (what
# building against it takes). The version is native: the packaging is part
# of the project, so the changelog is changelog.gz, not changelog.Debian.gz.
set(CPACK_PACKAGE_NAME koru)
set(CPACK_PACKAGE_VENDOR "The koru developers")
set(CPACK_PACKAGE_CONTACT "The koru developers <koru@users.noreply.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SOURCE koru)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# What is packaged is stripped; the debugging information stays in the
# build, split off beside each binary (package/CMakeLists.txt). CPack's own
# -dbgsym packages list absolute paths in their md5sums.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Directories 0755 and files 0644 or 0755, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(exact_version "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME koru)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "help compiler for text-mode applications, with viewer and decompiler
koru compiles plain-text help sources, with topics, wrapped and fixed
paragraphs and cross references, into the binary help files that text-mode
applications show, and writes a C or C++ header of the topics' context
numbers. koru-view shows, prints, checks and exports compiled help;
koru-decompile gives a help source back.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "library for reading help files compiled by koru
libkoru-help reads the binary help files that koru compiles: their topics,
the index of context numbers and the layout of a topic's text in lines of
a given width, for applications that show help.
.
This package holds the shared library.")
# ldconfig runs through the trigger instead of maintainer scripts.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkoru-help-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${library_package} ${exact_version}")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "library for reading help files compiled by koru (development files)
libkoru-help reads the binary help files that koru compiles: their topics,
the index of context numbers and the layout of a topic's text in lines of
a given width, for applications that show help.
.
This package holds the headers (C++20 or later), the static library, the
CMake package and the pkg-config file.")

include(CPack)
