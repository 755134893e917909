// Fuzz harness of koru-view: runs --check, --dump --json and --print --all
// at a few widths on the help file named on the command line, in one
// process, as koru-view's own code (output to standard output), and exports
// it with --html into a temporary folder, listing topics that no index
// entry reaches on one page as soon as there are two.
//
//   view_fuzz <help file>
//
// Ends with the highest exit status of the runs: 0 for a good file, 1 for
// a damaged one; anything else (a crash, a sanitizer report, another
// status) is a finding.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/directory.h"
#include "platform/ending_error.h"
#include "viewer/koru_view.h"

namespace {

int fuzzOne(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string file = argv[1];
  int status = runKoruView({"--check", file});
  status = std::max(status, runKoruView({"--dump", "--json", file}));
  for (const char* width : {"0", "1", "40", "200"}) {
    status = std::max(
        status, runKoruView({"--print", "--all", "--width", width, file}));
  }
  const char* temporary = std::getenv("TMPDIR");
  const std::string folder = makeUniqueDirectory(
      std::string(temporary && *temporary ? temporary : "/tmp") +
      "/view-fuzz-");
  if (folder.empty()) return 2;
  status = std::max(status, runKoruView({"--html", folder + "/site",
                                         "--max-pages", "1", file}));
  removeTree(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return runToEnd([&] { return fuzzOne(argc, argv); });
}
