#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// The text with ASCII letters in lower case, as file systems that ignore
// case compare names.
std::string lowerCase(std::string_view text);

// The stem of a page's file name for a topic name: ASCII letters, digits and
// "_" stay as they are; every other byte becomes "-" and two upper-case hex
// digits, so the stem is a safe file name and a safe relative URL on every
// common file system, and one that would begin with "-" begins with "_",
// so that no tool takes it for an option. Stems are cut to a length every
// system accepts.
//   Guide     => Guide
//   +         => _-2B
//   a.b       => a-2Eb
//   ""        => _
std::string safeFileStem(std::string_view name);

// Hands out the file names of one site. No two names it gives differ only in
// case, and none is one of the site's own files or a device name that some
// systems reserve, so every file of the site stays apart where case is
// ignored too. A stem that is taken gets "~2", "~3" and so on.
class THtmlFileNames {
 public:
  THtmlFileNames();
  // A new file name "<stem>.html" for the topic name (see safeFileStem).
  std::string claimTopicName(std::string_view name);
  // A new file name for a topic known by its ordinal only: "topic-7.html".
  std::string claimOrdinal(long ordinal);

 private:
  std::string claimStem(const std::string& stem);
  bool tryClaim(const std::string& fileName);

  std::unordered_set<std::string> taken_;  // file names in lower case
};
