#include "decompile/text_escape.h"

#include <algorithm>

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
  // "{{" is a literal brace, not a reference.
  if (!text.empty() && text.front() == '{')
    throw TInexpressible(position, "a reference text that begins with \"{\"");
  if (!text.empty() && text.back() == '{')
    throw TInexpressible(position + static_cast<std::int64_t>(text.size()) - 1,
                         "a reference text that ends in \"{\"");
}

}  // namespace

TInexpressible::TInexpressible(std::int64_t position, const std::string& text)
    : std::runtime_error(text), at(position) {}

std::string referenceSource(std::string_view text, std::uint16_t target,
                            const TTargetNames& names, std::int64_t position) {
  checkReferenceText(text, position);
  std::string body(text);
  std::replace(body.begin(), body.end(), boundBlank, ' ');
  std::string_view name;
  if (target == placeholderTarget) {
    if (!names.defines(body)) return "{" + body + "}";
    name = undefinedTarget;
  } else {
    std::span<const std::string> candidates = names.namesOf(target);
    if (candidates.empty())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         ", which no topic has");
    if (std::find(candidates.begin(), candidates.end(), body) !=
        candidates.end())
      return "{" + body + "}";
    auto usable =
        std::find_if(candidates.begin(), candidates.end(),
                     [](const std::string& n) { return usableTarget(n); });
    if (usable == candidates.end())
      throw TInexpressible(position, "a reference to context " +
                                         std::to_string(target) +
                                         " through a name holding \"}\"");
    name = *usable;
  }
  return "{" + body + ":" + std::string(name) + "}";
}

TEscapedText::TEscapedText(std::string_view text, std::size_t first,
                           std::span<const TReference> references,
                           const TTargetNames& names, std::int64_t base)
    : unitStarts(text.size() + 1, npos), chars(text.size() + 1, npos) {
  bytes.reserve(text.size() + text.size() / 8);
  // The text position the scan passes over, after a doubled brace.
  std::size_t passedOver = npos;
  std::size_t next = 0;
  const auto where = [base](std::size_t i) {
    return base + static_cast<std::int64_t>(i);
  };
  const auto startReference = [&](std::size_t i) {
    if (i == passedOver || (i > first && text[i - 1] == '{' &&
                            references[next].span == 0))
      throw TInexpressible(where(i), "a literal \"{\" directly before a "
                                     "reference");
  };
  std::int64_t end = static_cast<std::int64_t>(first);
  for (const TReference& r : references) {
    if (r.offset < static_cast<std::int64_t>(first))
      throw TInexpressible(base + r.offset,
                           "a reference among the empty lines that begin a "
                           "paragraph");
    if (r.offset < end)
      throw TInexpressible(base + r.offset, "overlapping references");
    end = r.offset + r.span;
  }
  for (std::size_t i = first; i < text.size(); ++i) {
    unitStarts[i] = bytes.size();
    while (next < references.size() &&
           references[next].offset == static_cast<std::int64_t>(i) &&
           references[next].span == 0) {
      startReference(i);
      bytes += referenceSource({}, references[next].target, names, where(i));
      ++next;
    }
    if (next < references.size() &&
        references[next].offset == static_cast<std::int64_t>(i)) {
      startReference(i);
      const auto span = static_cast<std::size_t>(references[next].span);
      if (i + span > text.size())
        throw TInexpressible(where(i), "a reference past the paragraph's end");
      bytes += referenceSource(text.substr(i, span), references[next].target,
                               names, where(i));
      ++next;
      i += span - 1;
      continue;
    }
    chars[i] = bytes.size();
    if (text[i] != '{') {
      bytes += text[i];
    } else if (i == passedOver) {
      bytes += '{';
    } else {
      bytes += "{{";
      passedOver = i + 1;
    }
  }
  unitStarts[text.size()] = chars[text.size()] = bytes.size();
  if (next < references.size())
    throw TInexpressible(where(text.size()),
                         "a reference past the paragraph's end");
}
