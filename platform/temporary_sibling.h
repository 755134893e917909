#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entry_lock.h"
#include "platform/signal_cleanup.h"

// What a temporary sibling is.
enum class TSiblingKind { file, folder };

// A new file or folder beside a target, where work is written before it
// takes the target's place. Its name is the target's, the infix (such as
// ".new-") and six random characters. While the object lives the entry is
// locked (see TEntryLock), so that other runs can tell it is in use, and it
// is removed should an ending signal end the process (see TSignalCleanup);
// the destructor removes it unless it was kept. It gets the permissions a
// new file or folder gets (everyone's, less the umask). Siblings are made
// and looked for stale ones while holding the lock of the folder that holds
// them, so that none is taken for stale before it is locked.
class TTemporarySibling {
 public:
  // Creates the entry; throws std::runtime_error with the system's reason
  // when it cannot.
  TTemporarySibling(const std::string& target, std::string_view infix,
                    TSiblingKind kind);
  ~TTemporarySibling();
  TTemporarySibling(const TTemporarySibling&) = delete;
  TTemporarySibling& operator=(const TTemporarySibling&) = delete;

  const std::string& path() const { return path_; }

  // Renames the entry over the target; the name is then no longer removed.
  // False, with the entry still there, when the rename fails.
  bool renameOver(const std::string& target);
  // Swaps the entry with the target (see exchangeEntries): the name then
  // holds what the target held, which is removed as the entry was.
  bool exchangeWith(const std::string& target);
  // Removes the entry now; true when nothing is left.
  bool remove();

  // Offers removeIfOurs the siblings of the target that earlier runs left:
  // entries of the kind whose name is the target's, the infix and six
  // characters, that no running process holds locked. removeIfOurs looks
  // for the marker a run leaves in what it makes and removes what is its
  // own, true when it removed the entry. Never judged by age, since an
  // earlier run may be alive. Gives the names removed.
  static std::vector<std::string> removeStale(
      const std::string& target, std::string_view infix, TSiblingKind kind,
      const std::function<bool(const std::string& name)>& removeIfOurs);

 private:
  std::string path_;
  TEntryLock lock_;
  std::unique_ptr<TSignalCleanup> cleanup_;
};
