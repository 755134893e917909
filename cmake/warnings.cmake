# The warning set every target of the project is built with.
set(KORU_WARNINGS
  -Wall              # the common set
  -Wextra            # unused parameters, sign comparisons, missing initialisers
  -Wpedantic         # stay within standard C++20
  -Wshadow           # a local hiding a member or an outer local is a bug magnet
  -Wnon-virtual-dtor # every polymorphic base is deleted through a base pointer
  -Wold-style-cast   # casts say what they do
  -Wcast-align
  -Woverloaded-virtual
  -Wimplicit-fallthrough
  -Wconversion       # a narrowing of a size or a count says so with a cast
  -Wsign-conversion  # and so does a change of sign
)
if(KORU_WERROR)
  list(APPEND KORU_WARNINGS -Werror)
endif()

# g++ 12 at -O3 reports overlapping copies inside its own std::string
# concatenation (operator+ inlined into callers) that cannot happen; the
# report is about the standard library, not our code, and it breaks
# optimised builds with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KORU_WARNINGS -Wno-restrict)
endif()

# Under the sanitizers g++ 12 sees the instrumentation's shadow reads as
# uses of members the standard library's own code has not set yet (inside
# std::function and std::regex), and reports them as maybe uninitialised;
# the uninstrumented builds keep the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND KORU_SANITIZE)
  list(APPEND KORU_WARNINGS -Wno-maybe-uninitialized)
endif()
