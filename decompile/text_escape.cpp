#include "decompile/text_escape.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char boundBlank = '\xff';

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
        throw TInexpressible(at, "a reference would have to cross a line end");
      case ' ':
        throw TInexpressible(at, "a blank inside a reference");
      case ':':
        throw TInexpressible(at, "a reference text that holds a colon");
      case '}':
        throw TInexpressible(at, "a reference text that holds a \"}\"");
      default:
        break;
    }
  }
  if (!text.empty() && text.front() == '{')
    throw TInexpressible(position, "a reference text that begins with \"{\"");
}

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
  const std::string open = join.opened ? "" : "{";
  std::string_view name;
  if (target == placeholderTarget) {
    if (!names.defines(body)) return open + body + "}";
    name = undefinedTarget;
  } else {
    std::span<const std::string> candidates = names.namesOf(target);
    if (candidates.empty())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         ", which no topic has");
    if (std::find(candidates.begin(), candidates.end(), body) !=
        candidates.end())
      return open + body + "}";
    auto usable =
        std::find_if(candidates.begin(), candidates.end(),
                     [](const std::string& n) { return usableTarget(n); });
    if (usable == candidates.end())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         " through a name holding \"}\"");
    name = *usable;
  }
  return open + body + ":" + std::string(name) + "}";
}

void TEscapedText::escape(std::string_view text, std::size_t first,
                          std::span<const TReference> references,
                          const TTargetNames& names, std::int64_t base) {
  bytes.clear();
  unitStarts.assign(text.size() + 1, none);
  chars.assign(text.size() + 1, none);
  const auto mark = [this]() {
    return static_cast<std::uint32_t>(bytes.size());
  };
  const auto where = [base](std::size_t i) {
    return base + static_cast<std::int64_t>(i);
  };
  // Where the reference before ends, and where the text of the last one
  // with text ends.
  std::int64_t end = static_cast<std::int64_t>(first);
  std::int64_t textEnd = end;
  int span = 1;
  for (const TReference& r : references) {
    if (r.offset < static_cast<std::int64_t>(first))
      throw TInexpressible(base + r.offset,
                           "a reference among the empty lines that begin a "
                           "paragraph");
    // One that begins on the last character of the one before, or just
    // before an empty one, is koru's own doing.
    const bool shared = span >= 2 && r.offset == end - 1;
    const bool beforeEmpty =
        span == 0 && r.offset == end - 1 && r.offset >= textEnd;
    if (r.offset < end && !shared && !beforeEmpty)
      throw TInexpressible(base + r.offset, "overlapping references");
    const auto length = static_cast<std::int64_t>(text.size());
    if (r.offset >= length || r.offset + r.span > length)
      throw TInexpressible(base + r.offset,
                           "a reference past the paragraph's end");
    end = r.offset + r.span;
    span = r.span;
    if (span > 0) textEnd = end;
  }
  // The text position the scan passes over, after a doubled brace.
  std::size_t passedOver = npos;
  // The reference's "{" is the last character of the one before, which the
  // scan takes up again.
  bool opened = false;
  std::size_t next = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    // A run of plain characters up to the one before the next reference.
    const std::size_t stop =
        next < references.size()
            ? static_cast<std::size_t>(references[next].offset)
            : text.size() + 1;
    if (text[i] != '{' && i + 1 < stop) {
      const void* brace = std::memchr(text.data() + i, '{', text.size() - i);
      std::size_t runEnd =
          brace == nullptr ? text.size()
                           : static_cast<std::size_t>(
                                 static_cast<const char*>(brace) - text.data());
      runEnd = std::min(runEnd, stop - 1);
      for (std::size_t k = i; k < runEnd; ++k)
        unitStarts[k] = chars[k] = mark() + static_cast<std::uint32_t>(k - i);
      bytes.append(text.data() + i, runEnd - i);
      i = runEnd - 1;
      continue;
    }
    unitStarts[i] = mark();
    bool covered = false;
    // A reference just before an empty one: the scan passes over a brace
    // after a doubled one, finds the empty reference after it and resumes
    // at that brace, which begins the reference.
    if (next + 1 < references.size() && references[next].span == 0 &&
        references[next].offset == static_cast<std::int64_t>(i) + 1 &&
        references[next + 1].offset == static_cast<std::int64_t>(i)) {
      if (opened || i != passedOver)
        throw TInexpressible(where(i),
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
        throw TInexpressible(where(i),
                             "a literal \"{\" directly before a "
                             "reference");
      const bool overlaps =
          next + 1 < references.size() && length >= 2 &&
          references[next + 1].offset == r.offset + r.span - 1;
      bytes += referenceSource(text.substr(i, overlaps ? length - 1 : length),
                               r.target, names, where(i), {opened, overlaps});
      opened = overlaps;
      ++next;
      if (length == 0) {
        if (repaired) {
          bytes += '{';
          passedOver = i;
        }
        continue;
      }
      covered = true;
      if (overlaps) {
        i += length - 2;
      } else {
        i += length - 1;
        // The scan takes a final "{" up again: a doubled one keeps it.
        if (text[i] == '{') {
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
    throw TInexpressible(
        where(static_cast<std::size_t>(references[next].offset)),
        "a reference the scan would not find");
}
