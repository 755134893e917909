#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "decompile/header_form.h"

// The names of one context number and the topic the index gives it (its
// place in file order).
struct TNumberNames {
  int context = 0;
  std::size_t topic = 0;
  std::vector<std::string> names;
};

// Looks through the ways to place the names for one in which every header
// fits on its line: each name in a topic up to the one the index gives its
// number, which keeps one of them. Tried topic by topic from the first,
// with the number the headers before hand on, so a tight fit that only one
// order of names allows is found too; for a few dozen names at most, and
// within a bounded number of tries. Where that finds none, a second search
// moves as few names as it can, each round allowing one more: the fits
// that need a long name alone on a header, its number handed on by the
// one before, lie a few moves from where the index puts the names.
// `placed` gets the names of each topic
// (in headerOrder) and `ends` the number each header ends on (headerFor's
// endOn). False when none turns up; both are then left as they were.
bool searchPlacement(const std::vector<TNumberNames>& numbers,
                     std::size_t topics,
                     std::vector<std::vector<TNamedContext>>& placed,
                     std::vector<int>& ends);
