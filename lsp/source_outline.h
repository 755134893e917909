#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "translate/header_parser.h"

// The shape of a help source as the compiler reads it, for an editor: its
// topics with their header names, cross references and fixed paragraphs,
// each at its place. The compiler's own rules decide (the line reader's
// 255-byte pieces, the header scan, the paragraph ends, the reference
// scan); where the compiler would stop at an error the outline notes it
// and goes on, so that an editor still sees the rest.
//
// Places are physical lines from 0 and byte columns from 0 in them, of the
// source's bytes in its own encoding.

struct TOutlineName {
  std::string name;
  std::uint16_t context = 0;
  bool numbered = false;  // the header gives "=N"
  int line = 0;
  int begin = 0;  // the name's bytes
  int end = 0;
};

struct TOutlineReference {
  std::string target;
  int line = 0;
  int open = 0;         // the "{"
  int close = 0;        // just past the "}"
  int targetBegin = 0;  // the target's bytes: the text itself without ":"
  int targetEnd = 0;
  bool named = false;  // "{text:target}"
};

struct TOutlineLines {
  int first = 0;
  int last = 0;
};

struct TOutlineTopic {
  int headerLine = -1;  // -1: the text before the first header
  THeaderFault fault = THeaderFault::none;
  int keywordEnd = 0;   // just past "TOPIC" in the header line
  TOutlineLines lines;  // from the header to its last line of text
  std::vector<TOutlineName> names;
  std::vector<TOutlineReference> references;
  std::vector<TOutlineLines> fixedParagraphs;
};

// A place the compiler stops at that the outline passed over.
struct TOutlineFault {
  int line = 0;
  int column = 0;
  std::string_view text;  // one of the compiler's messages
};

// Where a name or reference is, by topic and index in it.
struct TOutlineSite {
  int topic = 0;
  int index = 0;
};

class TSourceOutline {
 public:
  std::vector<TOutlineTopic> topics;
  std::vector<TOutlineFault> faults;

  // The first header name spelt so, or null.
  const TOutlineName* definition(std::string_view name) const;
  // Every reference whose target is spelt so, in source order.
  const std::vector<TOutlineSite>& referencesTo(std::string_view name) const;
  // Every target referred to, defined or not.
  const std::unordered_map<std::string, std::vector<TOutlineSite>>& targets()
      const {
    return uses_;
  }
  // The topic whose lines hold the line, or -1.
  int topicAt(int line) const;

  // Builds the look-ups once the topics are in.
  void index();

 private:
  std::unordered_map<std::string, TOutlineSite> definitions_;
  std::unordered_map<std::string, std::vector<TOutlineSite>> uses_;
};

TSourceOutline outlineSource(std::string_view bytes);
