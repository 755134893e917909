#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A topic name with its context number, as a symbol file lists it.
struct TNamedContext {
  std::string name;
  int context = 0;
};

// koru reads this many characters of a line at a time; a header is one.
inline constexpr std::size_t headerLineLimit = 255;

// A character of a name longer than one: letters, digits and "_".
bool headerWordChar(char c);

// The order of names in a topic's list: by number, then by name.
bool headerOrder(const TNamedContext& a, const TNamedContext& b);

// The header line that defines the names (in headerOrder) after `counter`,
// the number handed out last: the first of its forms that fits on a line,
// preferring blanks for the eye, with "=N" only where the running number
// would not give N, ending where it can on a name whose number is just
// before one of `following` (the next header's names), or, with `endOn`,
// on a name of that number. The counter moves to the number of the last
// name. Longer than headerLineLimit when no form fits.
std::string headerFor(const std::vector<TNamedContext>& sorted,
                      std::int64_t& counter,
                      const std::vector<TNamedContext>& following,
                      int endOn = -1);

// The length of that line, without writing it.
std::size_t headerLength(const std::vector<TNamedContext>& sorted,
                         std::int64_t& counter,
                         const std::vector<TNamedContext>& following,
                         int endOn = -1);
