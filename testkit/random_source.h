#pragma once

#include <cstdint>
#include <string>

namespace testkit {

// A random help source, the same for the same seed, that koru nearly
// always compiles. It mixes every construct of the source language: text
// before the first header, several names per topic, explicit numbers out of
// order and repeated (so that earlier topics lose their index entry),
// references to earlier, later and undefined names, with and without a
// target, empty references, every brace case, empty lines, wrapped and
// fixed paragraphs, lines of 254, 255 and more characters, lines beginning
// with byte 26, and line ends LF, CR LF and CR CR LF.
std::string randomHelpSource(std::uint64_t seed);

}  // namespace testkit
