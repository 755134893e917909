#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the interactive viewer reads a help file through: topics laid out at a
// width, the names of the topics and the topic records in file order. The
// viewer holds one laid-out topic at a time.

// Where a topic comes from: a context number, a topic record found by its
// file offset (search visits records no context reaches), or the substitute
// topic shown for a reference whose target has no topic.
struct TTopicAddress {
  int context = -1;          // -1 when the topic has no context
  std::int64_t offset = -1;  // file offset of the topic record, -1 if unknown
  bool missing = false;      // the substitute topic, for a missing `context`

  bool operator==(const TTopicAddress&) const = default;
};

// The part of a cross reference that lies on one display line, in bytes of
// the line: a reference that a line break cuts has a part on each line.
struct TViewSpan {
  int link = 0;  // the reference's number in the topic
  int begin = 0;
  int end = 0;
};

// Display lines as bytes (a line may hold a line feed at very small
// widths), where each line begins in the topic text (empty when unknown),
// and the parts of cross references on each line, left to right.
struct TViewLines {
  std::vector<std::string> lines;
  std::vector<std::int64_t> positions;
  std::vector<std::vector<TViewSpan>> spans;
};

// A topic too large to hold laid out whole, laid out one block (a
// paragraph) at a time as the viewer comes to it.
class TViewBlocks {
 public:
  virtual ~TViewBlocks() = default;
  virtual int blockCount() const = 0;
  // The display lines of the block, the blocks' lines in order making the
  // topic's.
  virtual TViewLines lines(int block) const = 0;
};

// A topic laid out at one width: its display lines, held whole or, with
// `blocks`, laid out block by block instead, and each reference's target
// context (-1 for a name that was never defined).
struct TViewTopic : TViewLines {
  TTopicAddress address;
  std::string title;  // as the help file holds it (see topic_titles.h)
  std::vector<int> targets;
  std::shared_ptr<const TViewBlocks> blocks;  // null: the lines above
};

// A topic name and the context it stands for, with the title of its topic.
struct TTopicName {
  std::string name;  // empty for a context without a name
  int context = -1;
  std::string title;
};

class TViewSource {
 public:
  virtual ~TViewSource() = default;

  // The topic at the address laid out at the width; a context without a
  // topic gives the substitute topic with `missing` set in its address.
  virtual TViewTopic layout(const TTopicAddress& address, int width) = 0;
  // The topic a viewer opens with when nothing is asked for.
  virtual TTopicAddress firstTopic() = 0;
  // Whether the topic at the address may show the text, given in lower
  // case: false only when it cannot, so that a search passes over it
  // without laying it out.
  virtual bool mayHold(const TTopicAddress& address,
                       std::u32string_view folded) = 0;
  // The topic record after the one at the address, in file order, or none
  // after the last one. An address without an offset gives the first record.
  virtual std::optional<TTopicAddress> nextRecord(
      const TTopicAddress& address) = 0;
  // The topic record before the one at the address, in file order, or none
  // before the first one. An address without an offset gives the last one.
  virtual std::optional<TTopicAddress> previousRecord(
      const TTopicAddress& address) = 0;
  // Every named topic and every context with a topic, for the index list.
  virtual std::vector<TTopicName> names() = 0;
  // The context of a topic name, if the name is known.
  virtual std::optional<int> contextOf(std::string_view name) = 0;
  // A name of the context for the status line; empty when it has none.
  virtual std::string nameOf(int context) = 0;
  // The bytes as characters, in the help file's encoding; inside a cross
  // reference the byte that stands for a blank is a blank.
  virtual std::u32string decode(std::string_view bytes,
                                bool inReference = false) = 0;
};
