#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "decompile/source_places.h"
#include "helpfile/help_format.h"

// Topic text that no help source can produce. The position is the offset of
// the byte concerned in the topic text (from 0), or -1.
class TInexpressible : public std::runtime_error {
 public:
  TInexpressible(std::int64_t position, const std::string& text);
  std::int64_t position() const { return at; }

 private:
  std::int64_t at;
};

// Text whose references and braces the rules of TEscapedText cannot place
// in the order koru's scan notes them; trying bytes out may.
class TTangle : public TInexpressible {
 public:
  using TInexpressible::TInexpressible;
};

// A cross reference of one paragraph.
struct TReference {
  std::int64_t offset = 0;  // its first character, from 0 in the paragraph
  int span = 0;
  std::uint16_t target = unresolvedTarget;  // context number
};

// The names a reference can lead through.
class TTargetNames {
 public:
  virtual ~TTargetNames() = default;
  // The names that have the context number, in byte order; empty for none.
  virtual std::span<const std::string> namesOf(int context) const = 0;
  // True when a header of the source defines the name.
  virtual bool defines(std::string_view name) const = 0;
};

// The source bytes of a paragraph's text from `first` on, as if it were one
// line: every reference written in braces and every literal "{" as the
// reference scan needs it. The bytes of a line of the paragraph are a
// stretch of these, because what a character needs does not depend on
// where lines break: the character before a line's first one is a blank or
// a line feed, which leaves the scan as a line start does.
//
// The scan passes over the character after a doubled brace and resumes at
// the last character of a reference's text (at the one before an empty
// reference), so:
//   "{"            => "{{"
//   "{{"           => "{{{"    (the second one is passed over)
//   link text      => must not begin with "{"
//   link "a{"      => "{a{:N}{" (the scan doubles the final brace)
//   "{" + link     => inexpressible (the link's brace would be passed over)
//   "{{" + link    => "{{{" + "{link}"
//   "{{" + empty link => "{{{" + "{}" + "{" (the scan goes back to the
//                     passed brace, and the next one pairs with it)
//   "{" + link + empty link after its first character
//                  => "{{{{}" + "link}" (the scan goes back one character
//                     after an empty reference)
//   empty links at 3, 2 and 1 of an empty text
//                  => "{{{" + "{}" + "}}" (each step back takes up a brace
//                     that "{{{" left behind, as the next one's start)
//   "{" + empty links at 2 and 1 => "{{{" + "{}" + "}" + "{" (the last
//                     brace the steps reach stays a literal one)
//   link "a" of span 3 + empty links at 2 and 1
//                  => "{a{{:N}" + "}}" (they take up the last braces of
//                     its text, which are gone from the text)
class TEscapedText {
 public:
  TEscapedText() = default;
  TEscapedText(const TEscapedText&) = delete;
  TEscapedText& operator=(const TEscapedText&) = delete;

  // Escapes the text, replacing what was there: by the rules above, or
  // else by trying bytes out on a model of the scan. Throws
  // TInexpressible; positions are offsets in the paragraph plus base.
  void escape(std::string_view text, std::size_t first,
              std::span<const TReference> references, const TTargetNames& names,
              std::int64_t base);

  const std::string& raw() const { return bytes; }
  // Where the source bytes of the text position begin, references that
  // start there included.
  std::size_t unitStart(std::size_t position) const {
    return unitStarts.at(position);
  }
  // Where the source byte of the character at the position is; npos inside
  // a reference's text.
  std::size_t charAt(std::size_t position) const {
    const std::uint32_t at = chars.at(position);
    return at == none ? npos : at;
  }

  // Where the plain characters from the position on end (see
  // TSourcePlaces::plainEnd).
  std::size_t plainEnd(std::size_t position) const {
    return places.plainEnd(position);
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  static constexpr std::uint32_t none = TSourcePlaces::none;

  // With `fromPastTexts`, also steps back from past the end of a
  // reference's text that end at its final "{" or take it up.
  void escapeByRules(std::string_view text, std::size_t first,
                     std::span<const TReference> references,
                     const TTargetNames& names, std::int64_t base,
                     bool fromPastTexts);
  bool escapeBySearch(std::string_view text, std::size_t first,
                      std::span<const TReference> references,
                      const TTargetNames& names);

  std::string bytes;
  TSourcePlaces places;
  TSourcePlaces::TColumn unitStarts{places, true};
  TSourcePlaces::TColumn chars{places, false};
};

// How a reference meets its neighbours. When a reference's text ends in
// "{", the scan takes that brace up again as the start of the next
// reference, so koru writes two references that share a character.
struct TReferenceJoin {
  bool opened = false;        // the "{" comes from the reference before
  bool overlapsNext = false;  // its last character begins the next one
};

// The source of one reference, "{text}" or "{text:Name}", for its text as
// stored (blanks as byte 255; the character it shares with the next one
// left out). Throws TInexpressible at `position`.
std::string referenceSource(std::string_view text, std::uint16_t target,
                            const TTargetNames& names, std::int64_t position,
                            TReferenceJoin join = {});

// The target written for a placeholder when its text is a name the source
// defines: the empty one, which no header can define, and the shortest, so
// that the line is no longer than the one koru read.
inline constexpr std::string_view undefinedTarget = "";
