#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/temporary_sibling.h"

// A file that is to replace its target only once it is complete. A target
// that is a regular file of one link, or a name still free, is written
// under a name of its own beside it (a TTemporarySibling) and renamed over
// it by commitStagedFiles, so that a run that fails or is interrupted
// leaves the target as it was; a symbolic link to such a file is followed
// and stays a link. The new file gets the replaced one's permission bits,
// and its owner and group where the process may set them; a new name gets
// what any new file gets. Anything else is written in place, as a plain
// open would: a device, a FIFO or a folder, a file of several links (a
// rename would part them), a link that leads nowhere, a file the process
// may not write, and a target whose folder takes no new file. Files that
// earlier runs left beside the target and no running process holds are
// removed first.
class TStagedFile {
 public:
  explicit TStagedFile(const std::string& target);
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  // The name to open for writing.
  const std::string& writePath() const;
  bool inPlace() const { return partial_ == nullptr; }
  // Where the file ends up: the target with its links followed.
  const std::string& destination() const { return destination_; }

 private:
  friend const TStagedFile* commitStagedFiles(
      const std::vector<TStagedFile*>& files);

  std::string target_;
  std::string destination_;
  std::unique_ptr<TTemporarySibling> partial_;
};

// Renames the staged files over their targets in order, holding the lock
// of each folder they go to and holding off the clean-up of a signal, so
// that of two runs that commit the same targets at once one's files all
// land after the other's. Files written in place need nothing. The file
// whose rename failed (those before it are done), or null when all are.
const TStagedFile* commitStagedFiles(const std::vector<TStagedFile*>& files);
