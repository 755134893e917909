// Fuzz harness for the reading path of a help viewer: opens the help file
// named on the command line read-only, fetches every context of its index
// and a few beyond it, lays every topic out at several widths, asks for its
// lines in order and out of order, and places every link in one pass.
//
//   read_fuzz <help file>
//
// Each run is a process of its own, so a damaged file ends it exactly as it
// would end a viewer (status 3 with a report).

#include <memory>

#include "helpfile/help_reader.h"
#include "helpfile/help_store.h"
#include "platform/ending_error.h"
#include "platform/file_handle.h"

namespace {

void layOut(THelpTopic& topic) {
  for (int width : {0, 1, 40, 200}) {
    topic.setLineWidth(width);
    const int total = topic.lineTotal();
    for (int n = 1; n <= total + 1; ++n) topic.lineAt(n);
    for (int n : {total, 1, total / 2, 0, -1, total + 5, 2}) topic.lineAt(n);
    const THelpLayout layout(topic, width);
  }
}

int fuzzOne(int argc, char** argv) {
  if (argc < 2) return 2;
  TFileOpenRequest readOnly;
  readOnly.read = true;
  const TFileHandle handle = fileHandleOpen(argv[1], readOnly);
  if (handle == invalidFileHandle) return 2;
  // A viewer only reads: a file that is not a help file must not be
  // turned into one when the store is closed.
  THelpStore store(new TObjFileStream(handle));
  const int slots = store.topicIndex->slotCount;
  for (int context = -1; context < slots + 3; ++context) {
    std::unique_ptr<THelpTopic> topic(store.fetchTopic(context));
    layOut(*topic);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runToEnd([&] { return fuzzOne(argc, argv); });
}
