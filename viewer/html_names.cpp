#include "viewer/html_names.h"

namespace {

// Leaves room for a collision suffix and ".html" below the 255 bytes that
// common file systems allow in a name.
constexpr std::size_t maxStemLength = 200;

bool keptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string safeFileStem(std::string_view name) {
  static constexpr char hexDigits[] = "0123456789ABCDEF";
  std::string stem;
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (keptAsIs(c)) {
      stem += byte;
    } else {
      stem += '-';
      stem += hexDigits[c >> 4];
      stem += hexDigits[c & 15];
    }
    if (stem.size() >= maxStemLength) break;
  }
  // A page name must not be taken for an option by the tools that get it.
  if (stem.empty() || stem.front() == '-') stem.insert(stem.begin(), '_');
  return stem;
}

THtmlFileNames::THtmlFileNames() {
  // The site's own pages, and the device names that some systems give
  // whatever extension follows them.
  taken_ = {"index.html", "con.html", "prn.html", "aux.html", "nul.html"};
  for (char digit = '0'; digit <= '9'; ++digit) {
    taken_.insert(std::string("com") + digit + ".html");
    taken_.insert(std::string("lpt") + digit + ".html");
  }
}

std::string THtmlFileNames::claimTopicName(std::string_view name) {
  return claimStem(safeFileStem(name));
}

std::string THtmlFileNames::claimOrdinal(long ordinal) {
  return claimStem("topic-" + std::to_string(ordinal));
}

std::string THtmlFileNames::claimStem(const std::string& stem) {
  std::string fileName = stem + ".html";
  for (long n = 2; !tryClaim(fileName); ++n)
    fileName = stem + "~" + std::to_string(n) + ".html";
  return fileName;
}

bool THtmlFileNames::tryClaim(const std::string& fileName) {
  return taken_.insert(lowerCase(fileName)).second;
}
