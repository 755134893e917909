#include "decompile/text_escape.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "decompile/escape_search.h"
#include "decompile/reference_scan.h"

namespace {

// A name that a reference can give after its colon: the target runs up to
// the first closing brace.
bool usableTarget(std::string_view name) {
  return name.find('}') == std::string_view::npos;
}

// What a reference's text may hold: "{{" would make a literal brace of its
// start, the first ":" would split it, the first "}" would end it, and a
// blank is stored as byte 255 by the compiler, so a stored blank comes from
// no source.
void checkReferenceText(std::string_view text, std::int64_t position) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto at = position + static_cast<std::int64_t>(i);
    switch (text[i]) {
      case '\n':
        throw TTangle(at, "a reference would have to cross a line end");
      case ' ':
        throw TTangle(at, "a blank inside a reference");
      case ':':
        throw TTangle(at, "a reference text that holds a colon");
      case '}':
        throw TTangle(at, "a reference text that holds a \"}\"");
      default:
        break;
    }
  }
  if (!text.empty() && text.front() == '{')
    throw TTangle(position, "a reference text that begins with \"{\"");
}

// The number of empty references after references[n], itself an empty
// one, that each stand one position before the one before: after an empty
// reference koru's scan resumes one character back, and a brace there that
// it had passed over or left as a literal it takes up again as the start
// of another reference.
std::size_t stepsBack(std::span<const TReference> references, std::size_t n) {
  std::size_t j = 0;
  while (n + j + 1 < references.size() && references[n + j].span == 0 &&
         references[n + j + 1].span == 0 &&
         references[n + j + 1].offset == references[n + j].offset - 1)
    ++j;
  return j;
}

// How a run of steps back ends: at a character that is no brace, at a
// brace the scan leaves a literal one by the doubled brace after it, or at
// a brace that opens a reference with text.
enum class TChainEnd { plain, literal, reference };

}  // namespace

TInexpressible::TInexpressible(std::int64_t position, const std::string& text)
    : std::runtime_error(text), at(position) {}

std::string referenceSource(std::string_view text, std::uint16_t target,
                            const TTargetNames& names, std::int64_t position,
                            TReferenceJoin join) {
  checkReferenceText(text, position);
  std::string body(text);
  std::replace(body.begin(), body.end(), boundBlank, ' ');
  if (join.overlapsNext) body += '{';
  // "{" unless the reference before gives it, the text, and the name after
  // a colon when there is one.
  const auto source = [&join](std::string_view shown,
                              std::optional<std::string_view> name) {
    std::string bytes;
    bytes.reserve(shown.size() + (name ? name->size() + 1 : 0) + 2);
    if (!join.opened) bytes += '{';
    bytes += shown;
    if (name) {
      bytes += ':';
      bytes += *name;
    }
    bytes += '}';
    return bytes;
  };
  // A stored byte 255 is a blank or byte 255 itself, which a name of one
  // character may be: either spelling leaves the same text.
  const std::string_view unbound =
      text == std::string_view(&boundBlank, 1) && !join.overlapsNext
          ? text
          : std::string_view(body);
  std::string_view name;
  if (target == unresolvedTarget) {
    if (!names.defines(body)) return source(body, {});
    if (!names.defines(unbound)) return source(unbound, {});
    name = undefinedTarget;
  } else {
    std::span<const std::string> candidates = names.namesOf(target);
    if (candidates.empty())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         ", which no topic has");
    for (const std::string_view spelling : {std::string_view(body), unbound})
      if (std::find(candidates.begin(), candidates.end(), spelling) !=
          candidates.end())
        return source(spelling, {});
    // The shortest, so that the line is no longer than the one koru read.
    auto usable = candidates.end();
    for (auto n = candidates.begin(); n != candidates.end(); ++n)
      if (usableTarget(*n) &&
          (usable == candidates.end() || n->size() < usable->size()))
        usable = n;
    if (usable == candidates.end())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         " through a name holding \"}\"");
    name = *usable;
  }
  return source(body, name);
}

void TEscapedText::escape(std::string_view text, std::size_t first,
                          std::span<const TReference> references,
                          const TTargetNames& names, std::int64_t base) {
  std::exception_ptr tangle;
  try {
    escapeByRules(text, first, references, names, base, false);
    return;
  } catch (const TTangle&) {
    tangle = std::current_exception();
  }
  if (escapeBySearch(text, first, references, names)) return;
  // The rules for steps back from past a reference's text come last, so
  // that text the search finds a source for keeps that source.
  try {
    escapeByRules(text, first, references, names, base, true);
    return;
  } catch (const TTangle&) {
  }
  std::rethrow_exception(tangle);
}

bool TEscapedText::escapeBySearch(std::string_view text, std::size_t first,
                                  std::span<const TReference> references,
                                  const TTargetNames& names) {
  std::vector<TReference> from(references.begin(), references.end());
  for (TReference& r : from) r.offset -= static_cast<std::int64_t>(first);
  TFoundSource found;
  if (std::any_of(from.begin(), from.end(),
                  [](const TReference& r) { return r.offset < 0; }) ||
      !searchSource(text.substr(first), from, names, found))
    return false;
  bytes = std::move(found.bytes);
  places.clear();
  unitStarts[first] = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    const std::size_t place = found.places[i - first];
    if (place == std::string::npos) continue;
    chars[i] = static_cast<std::uint32_t>(place);
    unitStarts[i + 1] = static_cast<std::uint32_t>(place + 1);
  }
  unitStarts[text.size()] = chars[text.size()] =
      static_cast<std::uint32_t>(bytes.size());
  return true;
}

void TEscapedText::escapeByRules(std::string_view text, std::size_t first,
                                 std::span<const TReference> references,
                                 const TTargetNames& names, std::int64_t base,
                                 bool fromPastTexts) {
  bytes.clear();
  places.clear();
  const auto mark = [this]() {
    return static_cast<std::uint32_t>(bytes.size());
  };
  const auto where = [base](std::size_t i) {
    return base + static_cast<std::int64_t>(i);
  };
  // Where the reference before ends. Each must begin after it, on its last
  // character (see TReferenceJoin) or, after an empty one, one before it;
  // whether koru's scan could have found it there the writing below
  // decides.
  std::int64_t end = static_cast<std::int64_t>(first);
  int span = 1;
  const auto textLength = static_cast<std::int64_t>(text.size());
  for (std::size_t n = 0; n < references.size(); ++n) {
    const TReference& r = references[n];
    if (r.offset < static_cast<std::int64_t>(first))
      throw TInexpressible(base + r.offset,
                           "a reference among the empty lines that begin a "
                           "paragraph");
    const bool shared = span >= 2 && r.offset == end - 1;
    const bool beforeEmpty = span == 0 && r.offset == end - 1;
    if (r.offset < end && !shared && !beforeEmpty)
      throw TTangle(base + r.offset, "overlapping references");
    // Steps back leave the positions of the references before them, and
    // the length of a text they take braces from, past what is left.
    const bool feeds = n + 1 < references.size() && r.span >= 2 &&
                       references[n + 1].span == 0 &&
                       references[n + 1].offset == r.offset + r.span - 1;
    const auto slack =
        static_cast<std::int64_t>(r.span == 0 ? stepsBack(references, n)
                                  : feeds     ? stepsBack(references, n + 1) + 1
                                              : 0);
    if (r.offset >= textLength + slack ||
        r.offset + r.span > textLength + slack)
      throw TTangle(base + r.offset, "a reference past the paragraph's end");
    end = r.offset + r.span;
    span = r.span;
  }
  // The text position the scan passes over, after a doubled brace.
  std::size_t passedOver = npos;
  // The reference's "{" is the last character of the one before, which the
  // scan takes up again.
  bool opened = false;
  std::size_t next = 0;
  // Steps back from references[next] over braces before it: how many, how
  // they end, and the text position where the braces they take up begin
  // (that of the one the run ends at, which stays in the text).
  struct TChain {
    std::size_t steps = 0;
    TChainEnd ending = TChainEnd::plain;
    std::size_t start = 0;
  };
  const auto chainAt = [&](std::size_t n) {
    TChain chain;
    chain.steps = stepsBack(references, n);
    const auto at = references[n + chain.steps].offset;
    const std::size_t after = n + chain.steps + 1;
    if (after < references.size() && references[after].span > 0 &&
        references[after].offset == at - 1) {
      chain.ending = TChainEnd::reference;
      chain.start = static_cast<std::size_t>(at - 1);
    } else if (at - 1 >= static_cast<std::int64_t>(first) &&
               text[static_cast<std::size_t>(at - 1)] == '{') {
      chain.ending = TChainEnd::literal;
      chain.start = static_cast<std::size_t>(at - 1);
    } else {
      chain.start = static_cast<std::size_t>(at);
    }
    return chain;
  };
  // The sources of the empty references of a run of steps back: the first
  // with its brace, the others after the brace they take up.
  const auto stepSources = [&](std::size_t n, std::size_t steps, bool taken) {
    std::string source;
    for (std::size_t k = 0; k <= steps; ++k) {
      const TReference& r = references[n + k];
      source += referenceSource({}, r.target, names,
                                where(static_cast<std::size_t>(r.offset)),
                                {taken || k > 0, false});
    }
    return source;
  };
  // Writes the steps back of `chain` at text position i; true when they
  // end at a literal brace there, which they then also write. A brace there
  // that ends a reference's text is written already: the scan takes it up
  // as it would the first of a doubled brace written in its place.
  const auto stepBack = [&](const TChain& chain, std::size_t i,
                            bool written = false) {
    // The braces the steps take up, and the one they end at, come from
    // doubled braces: "{{{" leaves a literal brace and one passed over,
    // two braces the scan has left behind. A brace here that the scan
    // passes over already is the first of them.
    const bool ends = chain.ending != TChainEnd::plain;
    std::size_t braces = chain.steps + (ends ? 1 : 0);
    if (opened || (i == passedOver && !ends))
      throw TTangle(where(i), "steps back over braces after a reference");
    const std::uint32_t kept = mark();
    if (i == passedOver) {
      bytes += '{';
      --braces;
    }
    if (braces % 2 != 0)
      throw TTangle(where(i),
                    "an odd number of braces for the scan to step "
                    "back over");
    for (std::size_t k = 0; k < braces / 2; ++k)
      bytes += written && k == 0 ? "{{" : "{{{";
    bytes += stepSources(next, chain.steps, false);
    next += chain.steps + 1;
    passedOver = npos;
    // The reference it ends at takes the brace up as its own.
    opened = chain.ending == TChainEnd::reference;
    if (chain.ending != TChainEnd::literal) return false;
    // The brace it ends at stays a literal one by the brace after the last
    // step, and the scan passes over the character after it.
    if (!written) chars[i] = kept;
    bytes += '{';
    passedOver = i + 1;
    return true;
  };
  for (std::size_t i = first; i < text.size(); ++i) {
    const TChain chain = next < references.size() ? chainAt(next) : TChain{};
    // A run of plain characters up to the one before the next reference.
    const std::size_t stop =
        next >= references.size() ? text.size() + 1
        : chain.steps > 0         ? chain.start
                          : static_cast<std::size_t>(references[next].offset);
    if (text[i] != '{' && i + 1 < stop) {
      // Looked for no further than the run may reach.
      const std::size_t reach = std::min(text.size(), stop - 1);
      const void* brace = std::memchr(text.data() + i, '{', reach - i);
      const std::size_t runEnd =
          brace == nullptr ? reach
                           : static_cast<std::size_t>(
                                 static_cast<const char*>(brace) - text.data());
      places.run(i, runEnd, mark());
      bytes.append(text.data() + i, runEnd - i);
      i = runEnd - 1;
      continue;
    }
    unitStarts[i] = mark();
    bool covered = false;
    if (chain.steps > 0 && i == chain.start) covered = stepBack(chain, i);
    // A reference just before an empty one: the scan passes over a brace
    // after a doubled one, finds the empty reference after it and resumes
    // at that brace, which begins the reference.
    if (!covered && next + 1 < references.size() &&
        references[next].span == 0 &&
        references[next].offset == static_cast<std::int64_t>(i) + 1 &&
        references[next + 1].offset == static_cast<std::int64_t>(i)) {
      if (opened || i != passedOver)
        throw TTangle(where(i),
                      "a reference just before an empty one "
                      "without a literal \"{\" before it");
      bytes += '{';
      bytes +=
          referenceSource({}, references[next].target, names, where(i + 1));
      ++next;
      opened = true;
    }
    while (!covered && next < references.size() &&
           references[next].offset == static_cast<std::int64_t>(i)) {
      const TReference& r = references[next];
      const auto length = static_cast<std::size_t>(r.span);
      // The scan resumes at the character before an empty reference. A
      // brace there that it passed over it takes up again: a doubled
      // brace after the reference keeps it a literal one.
      const bool afterBrace = length == 0 && i > first && text[i - 1] == '{';
      const bool repaired = afterBrace && !opened && passedOver == i - 1;
      if ((!opened && i == passedOver) || (afterBrace && !repaired))
        throw TTangle(where(i),
                      "a literal \"{\" directly before a "
                      "reference");
      const bool overlaps =
          next + 1 < references.size() && length >= 2 &&
          references[next + 1].offset == r.offset + r.span - 1;
      const TChain taken = overlaps && references[next + 1].span == 0
                               ? chainAt(next + 1)
                               : TChain{};
      if (taken.steps > 0 || taken.ending != TChainEnd::plain) {
        // Empty references that take up the last braces of its text, one
        // after the other from the end: they are gone from the text.
        const std::size_t braces = taken.steps + 1;
        const bool ends = taken.ending == TChainEnd::reference;
        if (length < braces + (ends ? 2 : 1) ||
            i + length - braces > text.size())
          throw TTangle(where(i),
                        "steps back over more than a reference's text");
        const std::size_t shown = length - braces - (ends ? 1 : 0);
        const std::string whole = std::string(text.substr(i, shown)) +
                                  std::string(braces + (ends ? 1 : 0), '{');
        bytes +=
            referenceSource(whole, r.target, names, where(i), {opened, false});
        bytes += stepSources(next + 1, taken.steps, true);
        next += taken.steps + 2;
        covered = true;
        opened = ends;
        passedOver = npos;
        i += shown - 1;
        if (taken.ending == TChainEnd::literal) {
          bytes += '{';
          passedOver = i + 1;
        }
        break;
      }
      // Steps back from past its end whose last one takes up the final "{"
      // of its text: the text shows what follows there.
      const std::size_t last = i + length - 1;
      const TChain reach = fromPastTexts && !overlaps && length >= 2 &&
                                   next + 1 < references.size()
                               ? chainAt(next + 1)
                               : TChain{};
      if (reach.steps > 0 && reach.ending == TChainEnd::plain &&
          reach.start == last) {
        bytes += referenceSource(std::string(text.substr(i, length - 1)) + '{',
                                 r.target, names, where(i), {opened, false});
        opened = false;
        ++next;
        stepBack(reach, last, true);
        covered = true;
        i = last - 1;
        break;
      }
      bytes += referenceSource(text.substr(i, overlaps ? length - 1 : length),
                               r.target, names, where(i), {opened, overlaps});
      opened = overlaps;
      ++next;
      if (length == 0) {
        if (repaired) {
          bytes += '{';
          passedOver = i;
        }
        // Steps back that follow it from here.
        if (next < references.size()) {
          const TChain after = chainAt(next);
          if (after.steps > 0 && after.start == i) covered = stepBack(after, i);
        }
        continue;
      }
      covered = true;
      if (overlaps) {
        i += length - 2;
      } else {
        i += length - 1;
        // The scan takes a final "{" up again: a doubled one keeps it, or
        // steps back that end at it.
        const TChain after =
            fromPastTexts && text[i] == '{' && next < references.size()
                ? chainAt(next)
                : TChain{};
        if (after.steps > 0 && after.ending == TChainEnd::literal &&
            after.start == i) {
          stepBack(after, i, true);
        } else if (text[i] == '{') {
          bytes += '{';
          passedOver = i + 1;
        }
      }
    }
    if (covered) continue;
    chars[i] = mark();
    if (text[i] != '{') {
      bytes += text[i];
    } else if (i == passedOver) {
      bytes += '{';
    } else {
      bytes += "{{";
      passedOver = i + 1;
    }
  }
  unitStarts[text.size()] = chars[text.size()] = mark();
  if (next < references.size())
    throw TTangle(where(static_cast<std::size_t>(references[next].offset)),
                  "a reference the scan would not find");
}
