#pragma once

// Help file bytes written out by hand, independently of the code that writes
// them, for golden comparisons. Numbers are little-endian.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

std::string le16(int value);
std::string le32(std::int64_t value);

// The bytes an object record starts with: the new-object tag, the opening
// mark and the class name with its length byte.
std::string recordStart(const std::string& className);

// A whole object record: its start, the field bytes and the closing mark.
std::string record(const std::string& className, const std::string& fields);

struct Para {
  std::string text;
  bool wrap;
};

struct Link {
  int target;
  int startPos;
  int span;
};

// A THelpTopic record of these paragraphs and links.
std::string topicRecord(const std::vector<Para>& paras,
                        const std::vector<Link>& links = {});

// A THelpIndex record of these entries, one per slot.
std::string indexRecord(const std::vector<std::int64_t>& slots);

// A complete help file: the topic records in order, and for each context
// number the topic (by its place in `topics`) it leads to. The index has the
// next multiple of ten slots above the highest context.
std::string helpFile(const std::vector<std::string>& topics,
                     const std::map<int, int>& contexts);

}  // namespace testkit
