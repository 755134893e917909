/*
 * Decides in the constructor whether a target is staged or written in place, with a null partial_
 * marking the latter, and lets commitStagedFiles rename the staged ones once the caller has
 * written to writePath(). A commit gathers the folders, locks them, holds the signal clean-up off
 * and only then renames, in the order given.
 */
#include "platform/staged_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/directory.h"
#include "platform/entry_lock.h"
#include "platform/signal_cleanup.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view partialInfix = ".partial-";

// The replaced file's owner and group where the process may set them (a
// group of its own, say), then its permission bits, which a change of
// owner may have cleared.
void takeOwnerAndMode(const std::string& path, const struct stat& replaced) {
  if (chown(path.c_str(), replaced.st_uid, replaced.st_gid) != 0)
    static_cast<void>(
        chown(path.c_str(), static_cast<uid_t>(-1), replaced.st_gid));
  // The mask drops the file type: 0100644 becomes 0644.
  static_cast<void>(chmod(path.c_str(), replaced.st_mode & 07777));
}

std::string folderOf(const std::string& destination) {
  const std::string parent = fs::path(destination).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

TStagedFile::TStagedFile(const std::string& target)
    : target_(target), destination_(target) {
  struct stat named {};
  struct stat followed {};
  // lstat sees a link itself and stat what it leads to, so a dangling link exists without leading
  // anywhere and is written in place; a free name fails both and is staged.
  const bool exists = lstat(target.c_str(), &named) == 0;
  const bool leads = stat(target.c_str(), &followed) == 0;
  if (exists && (!leads || !S_ISREG(followed.st_mode) ||
                 followed.st_nlink != 1 || access(target.c_str(), W_OK) != 0))
    return;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(target), error);
  if (error) return;
  destination_ = resolved.string();
  TTemporarySibling::removeStale(destination_, partialInfix, TSiblingKind::file,
                                 removeTree);
  try {
    partial_ = std::make_unique<TTemporarySibling>(destination_, partialInfix,
                                                   TSiblingKind::file);
  } catch (const std::runtime_error&) {
    // Back to the name as given, since writePath() now returns target_.
    destination_ = target;
    return;
  }
  if (exists) takeOwnerAndMode(partial_->path(), followed);
}

TStagedFile::~TStagedFile() = default;

const std::string& TStagedFile::writePath() const {
  return partial_ ? partial_->path() : target_;
}

const TStagedFile* commitStagedFiles(const std::vector<TStagedFile*>& files) {
  // Each folder locked once (a second lock of one folder would wait for
  // the first), in one order for every run.
  std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> folders;
  for (const TStagedFile* file : files) {
    if (file->inPlace()) continue;
    const std::string folder = folderOf(file->destination());
    struct stat status {};
    // Device and inode identify a folder, so two spellings of it count once.
    if (stat(folder.c_str(), &status) == 0)
      folders.push_back({{status.st_dev, status.st_ino}, folder});
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end(),
                            [](const auto& a, const auto& b) {
                              // Sorting put equal identities side by side; the names may still
                              // differ.
                              return a.first == b.first;
                            }),
                folders.end());
  std::vector<TEntryLock> locks;
  for (const auto& folder : folders)
    locks.push_back(TEntryLock::waitFor(folder.second));
  // Taken after the locks, so that the wait for them does not hold off a signal's clean-up.
  const TSignalCleanupHold hold;
  // The first failure ends the loop; later files keep their partial entries, which go with their
  // objects.
  for (TStagedFile* file : files)
    if (!file->inPlace() && !file->partial_->renameOver(file->destination()))
      return file;
  return nullptr;
}
