#include "decompile/header_form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

namespace {

constexpr std::int64_t contextCycle = 65536;

// A header's names in the order they are written.
using TOrder = std::vector<const TNamedContext*>;

// What a header is written into: its text, or only its length, which the
// searches for a placement weigh many times over.
struct TTextOut {
  std::string text;
  void add(std::string_view s) { text += s; }
};

struct TLengthOut {
  std::size_t length = 0;
  void add(std::string_view s) { length += s.size(); }
};

template <class TOut>
void addNumber(TOut& out, int number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// header: "." "topic" name ["=" number] {"," name ["=" number]}
// With `bareZero`, a last number 0 is written as nothing: "=" at the end
// of the line reads as 0.
template <class TOut>
void composeHeader(const TOrder& names, std::int64_t& counter,
                   std::string_view keyword, std::string_view separator,
                   bool bareZero, TOut& out) {
  out.add(keyword);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.add(separator);
    out.add(names[i]->name);
    if (names[i]->context != (counter + 1) % contextCycle) {
      out.add("=");
      if (!bareZero || names[i]->context != 0 || i + 1 < names.size())
        addNumber(out, names[i]->context);
    }
    counter = names[i]->context;
  }
}

// The names in an order that needs few "=N": each one the running number
// gives where there is one, else the smallest number left.
TOrder chained(TOrder names, std::int64_t counter) {
  for (auto next = names.begin(); next != names.end(); ++next) {
    auto given = std::find_if(next, names.end(), [&](const auto* n) {
      return n->context == (counter + 1) % contextCycle;
    });
    if (given == names.end()) given = next;
    std::rotate(next, given, given + 1);
    counter = (*next)->context;
  }
  return names;
}

// The same, ending where it can on a name whose number is just before one
// of the next header's, so that the next one needs no "=N" either.
TOrder leadingOn(TOrder names, const std::vector<TNamedContext>& following) {
  const auto leads = [&](const TNamedContext* n) {
    return std::any_of(following.begin(), following.end(), [&](auto& f) {
      return f.context == (n->context + 1) % contextCycle;
    });
  };
  if (names.size() < 2 || leads(names.back())) return names;
  const auto last = std::find_if(names.begin() + 1, names.end(), leads);
  if (last != names.end()) std::rotate(last, last + 1, names.end());
  return names;
}

// The first of the header's forms that fits on a line, preferring blanks
// for the eye and the tightest form last, written into `out`; the counter
// moves to the number of the last name.
template <class TOut>
void writeHeader(const std::vector<TNamedContext>& sorted,
                 std::int64_t& counter,
                 const std::vector<TNamedContext>& following, int endOn,
                 TOut& out) {
  if (sorted.empty()) return;
  TOrder all;
  all.reserve(sorted.size());
  for (const TNamedContext& name : sorted) all.push_back(&name);
  TOrder plain = chained(all, counter);
  TOrder leading = leadingOn(plain, following);
  const auto last = std::find_if(all.begin(), all.end(),
                                 [&](auto* n) { return n->context == endOn; });
  if (last != all.end()) {
    const TNamedContext* ending = *last;
    all.erase(last);
    plain = chained(all, counter);
    plain.push_back(ending);
    leading = plain;
  }
  const std::int64_t start = counter;
  struct TForm {
    const TOrder* names = nullptr;
    std::string_view keyword, separator;
    bool bareZero = false;
  };
  std::array<TForm, 10> forms;
  std::size_t count = 0;
  for (const TOrder* names : {&leading, &plain}) {
    for (const std::string_view keyword : {".topic ", ".topic"}) {
      // Without the blank only where the first name is a character of its
      // own, which the keyword cannot swallow.
      if (keyword == ".topic" && headerWordChar(names->front()->name[0]))
        continue;
      for (const std::string_view separator : {", ", ","})
        forms[count++] = {names, keyword, separator, false};
    }
  }
  for (const TOrder* names : {&leading, &plain})
    forms[count++] = {
        names, headerWordChar(names->front()->name[0]) ? ".topic " : ".topic",
        ",", true};
  const TForm* chosen = &forms[count - 1];
  for (const TForm& form : std::span(forms).first(count)) {
    TLengthOut length;
    counter = start;
    composeHeader(*form.names, counter, form.keyword, form.separator,
                  form.bareZero, length);
    if (length.length <= headerLineLimit) {
      chosen = &form;
      break;
    }
  }
  counter = start;
  composeHeader(*chosen->names, counter, chosen->keyword, chosen->separator,
                chosen->bareZero, out);
}

}  // namespace

bool headerWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

std::string headerFor(const std::vector<TNamedContext>& sorted,
                      std::int64_t& counter,
                      const std::vector<TNamedContext>& following, int endOn) {
  TTextOut out;
  writeHeader(sorted, counter, following, endOn, out);
  return std::move(out.text);
}

std::size_t headerLength(const std::vector<TNamedContext>& sorted,
                         std::int64_t& counter,
                         const std::vector<TNamedContext>& following,
                         int endOn) {
  TLengthOut out;
  writeHeader(sorted, counter, following, endOn, out);
  return out.length;
}

bool headerOrder(const TNamedContext& a, const TNamedContext& b) {
  return a.context != b.context ? a.context < b.context : a.name < b.name;
}
