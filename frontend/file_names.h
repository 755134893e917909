#pragma once

#include <string>
#include <string_view>

// The name with an extension (given with its dot, ".TXT"). With replace
// false the name is returned unchanged when it already has an extension;
// otherwise drive, directory and base name are kept and the extension put in
// place of any old one. Only the base name after the last "/" or "\" counts,
// and a trailing dot is an extension of its own.
//   ("demo", ".TXT", false)       => "demo.TXT"
//   ("demo.src", ".TXT", false)   => "demo.src"
//   ("demo.", ".TXT", false)      => "demo."
//   ("dir.x\demo", ".TXT", false) => "dir.x\demo.TXT"
//   ("C:\help\demo.TXT", ".HLP", true) => "C:\help\demo.HLP"
// Reports an error when a part of the name is too long to be split whole.
std::string withExtension(const std::string& name, std::string_view extension,
                          bool replace);

// The replace argument of withExtension, by name.
inline constexpr bool keepExtension = false;
inline constexpr bool replaceExtension = true;
