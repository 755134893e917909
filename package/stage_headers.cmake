# Copies the library's headers from SOURCE/<folder>/ for each of FOLDERS into
# DESTINATION/koru/<folder>/, their includes of each other made
# <koru/<folder>/...>, so that an application puts only the installed include
# folder on its path. The source tree keeps its own include roots.
#   cmake -DSOURCE=... -DDESTINATION=... -DFOLDERS=a;b -P stage_headers.cmake
string(REPLACE ";" "|" alternatives "${FOLDERS}")
file(REMOVE_RECURSE ${DESTINATION}/koru)
foreach(folder IN LISTS FOLDERS)
  file(GLOB headers ${SOURCE}/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "_test[^/]*$")
  foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(REGEX REPLACE "#include \"((${alternatives})/[^\"]*)\""
           "#include <koru/\\1>" text "${text}")
    if(text MATCHES "#include \"([^\"]*)\"")
      message(FATAL_ERROR "${header} includes ${CMAKE_MATCH_1}, which is not "
                          "one of the library's headers")
    endif()
    cmake_path(GET header FILENAME name)
    file(WRITE ${DESTINATION}/koru/${folder}/${name} "${text}")
  endforeach()
endforeach()
