#pragma once

// Test support: a help source compiled by koru in a temporary folder and
// exported as a site by the real koru-view.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace htmltest {

// The values of every attribute of the name (name="value") in the page.
inline std::vector<std::string> attributeValues(const std::string& page,
                                                const std::string& name) {
  const std::string opening = " " + name + "=\"";
  std::vector<std::string> values;
  for (std::size_t at = page.find(opening); at != std::string::npos;
       at = page.find(opening, at)) {
    at += opening.size();
    const std::size_t end = page.find('"', at);
    if (end == std::string::npos) break;
    values.push_back(page.substr(at, end - at));
  }
  return values;
}

// The koru-view binary under test.
inline std::string viewBinary() {
  return KORU_VIEW_BIN;
}

class SiteFixture {
 public:
  // Compiles the source to help.HLP and help.H.
  explicit SiteFixture(const std::string& source) {
    testkit::writeFile(dir.file("help.txt"), source);
    const testkit::RunResult compiled =
        testkit::runKoru({"help.txt", "help.HLP"}, "", dir.path());
    if (compiled.exitCode != 0)
      throw std::runtime_error("koru failed: " + compiled.out);
  }

  // koru-view with the arguments, in the folder.
  testkit::RunResult view(const std::vector<std::string>& args) const {
    return testkit::runProgram(viewBinary(), args, "", dir.path());
  }
  // Exports help.HLP to the folder "site" with further arguments.
  testkit::RunResult exportSite(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"--html", "site", "help.HLP"};
    args.insert(args.end(), extra.begin(), extra.end());
    return view(args);
  }

  std::string page(const std::string& name) const {
    return testkit::readFile(dir.file("site/" + name));
  }
  // The names of the site's files.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir.file("site")))
      names.insert(entry.path().filename().string());
    return names;
  }

  testkit::ScopedTempDir dir;
};

}  // namespace htmltest
