#include "decompile/header_form.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::int64_t contextCycle = 65536;

// header: "." "topic" name ["=" number] {"," name ["=" number]}
// With `bareZero`, a last number 0 is written as nothing: "=" at the end
// of the line reads as 0.
std::string composeHeader(const std::vector<TNamedContext>& names,
                          std::int64_t& counter, std::string_view keyword,
                          std::string_view separator, bool bareZero = false) {
  std::string line(keyword);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += separator;
    line += names[i].name;
    if (names[i].context != (counter + 1) % contextCycle) {
      line += "=";
      if (!bareZero || names[i].context != 0 || i + 1 < names.size())
        line += std::to_string(names[i].context);
    }
    counter = names[i].context;
  }
  return line;
}

// The names in an order that needs few "=N": each one the running number
// gives where there is one, else the smallest number left.
std::vector<TNamedContext> chained(std::vector<TNamedContext> names,
                                   std::int64_t counter) {
  for (auto next = names.begin(); next != names.end(); ++next) {
    auto given = std::find_if(next, names.end(), [&](const auto& n) {
      return n.context == (counter + 1) % contextCycle;
    });
    if (given == names.end()) given = next;
    std::rotate(next, given, given + 1);
    counter = next->context;
  }
  return names;
}

// The same, ending where it can on a name whose number is just before one
// of the next header's, so that the next one needs no "=N" either.
std::vector<TNamedContext> leadingOn(
    std::vector<TNamedContext> names,
    const std::vector<TNamedContext>& following) {
  const auto leads = [&](const TNamedContext& n) {
    return std::any_of(following.begin(), following.end(), [&](auto& f) {
      return f.context == (n.context + 1) % contextCycle;
    });
  };
  if (names.size() < 2 || leads(names.back())) return names;
  const auto last = std::find_if(names.begin() + 1, names.end(), leads);
  if (last != names.end()) std::rotate(last, last + 1, names.end());
  return names;
}

}  // namespace

bool headerWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// The first of the header's forms that fits on a line, preferring blanks
// for the eye and the tightest form last; the counter moves to the number
// of the last name.
std::string headerFor(const std::vector<TNamedContext>& sorted,
                      std::int64_t& counter,
                      const std::vector<TNamedContext>& following, int endOn) {
  if (sorted.empty()) return {};
  std::vector<TNamedContext> plain = chained(sorted, counter);
  std::vector<TNamedContext> leading = leadingOn(plain, following);
  const auto last = std::find_if(sorted.begin(), sorted.end(),
                                 [&](auto& n) { return n.context == endOn; });
  if (last != sorted.end()) {
    std::vector<TNamedContext> others(sorted.begin(), last);
    others.insert(others.end(), last + 1, sorted.end());
    plain = chained(others, counter);
    plain.push_back(*last);
    leading = plain;
  }
  const std::int64_t start = counter;
  std::string line;
  for (const std::vector<TNamedContext>* names : {&leading, &plain}) {
    for (const std::string_view keyword : {".topic ", ".topic"}) {
      // Without the blank only where the first name is a character of its
      // own, which the keyword cannot swallow.
      if (keyword == ".topic" && headerWordChar(names->front().name[0]))
        continue;
      for (const std::string_view separator : {", ", ","}) {
        counter = start;
        line = composeHeader(*names, counter, keyword, separator);
        if (line.size() <= headerLineLimit) return line;
      }
    }
  }
  for (const std::vector<TNamedContext>* names : {&leading, &plain}) {
    counter = start;
    line = composeHeader(
        *names, counter,
        headerWordChar(names->front().name[0]) ? ".topic " : ".topic", ",",
        true);
    if (line.size() <= headerLineLimit) return line;
  }
  return line;
}

bool headerOrder(const TNamedContext& a, const TNamedContext& b) {
  return a.context != b.context ? a.context < b.context : a.name < b.name;
}
