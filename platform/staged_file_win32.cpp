/*
 * Stages a target beside itself or leaves it to be written in place, using std::filesystem for
 * what a name is and the system for its attributes. A null partial_ means in place throughout, so
 * the constructor's early returns need no other mark. Committing takes the folder locks in sorted
 * order, then the hold, then renames.
 */
#include "platform/staged_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/directory.h"
#include "platform/entry_lock.h"
#include "platform/signal_cleanup.h"
#include "platform/system_win32.h"

// Windows keeps a file's owner and its access list with the file, and a
// new file takes the folder's; only the read-only attribute goes over.

namespace {

namespace fs = std::filesystem;

constexpr std::string_view partialInfix = ".partial-";

fs::path pathOf(const std::string& name) {
  // Built from wide characters, so that UTF-8 names are not read in the ANSI code page.
  return fs::path(wideText(name));
}

std::string folderOf(const std::string& destination) {
  const std::string parent =
      utf8Text(pathOf(destination).parent_path().wstring());
  // A bare name has no parent part and lies in the current folder.
  return parent.empty() ? "." : parent;
}

}  // namespace

TStagedFile::TStagedFile(const std::string& target)
    : target_(target), destination_(target) {
  std::error_code error;
  const fs::path path = pathOf(target);
  // The link itself is looked at here and its end below, so a link that leads nowhere exists but
  // is no regular file, and is written in place.
  const fs::file_status named = fs::symlink_status(path, error);
  const bool exists = fs::exists(named);
  if (exists) {
    const fs::file_status followed = fs::status(path, error);
    if (!fs::is_regular_file(followed) || fs::hard_link_count(path, error) != 1)
      return;
    const DWORD attributes = GetFileAttributesW(systemPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      return;
  }
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  if (error) return;
  destination_ = utf8Text(resolved.wstring());
  TTemporarySibling::removeStale(destination_, partialInfix, TSiblingKind::file,
                                 removeTree);
  try {
    partial_ = std::make_unique<TTemporarySibling>(destination_, partialInfix,
                                                   TSiblingKind::file);
  } catch (const std::runtime_error&) {
    // Undoes the resolved name, so that destination() and writePath() agree again.
    destination_ = target;
  }
}

TStagedFile::~TStagedFile() = default;

const std::string& TStagedFile::writePath() const {
  return partial_ ? partial_->path() : target_;
}

const TStagedFile* commitStagedFiles(const std::vector<TStagedFile*>& files) {
  // Each folder locked once, in one order for every run.
  std::vector<std::string> folders;
  for (const TStagedFile* file : files)
    if (!file->inPlace()) folders.push_back(folderOf(file->destination()));
  // Folders are compared by their resolved names; for two files in one folder, one lock remains.
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<TEntryLock> locks;
  for (const std::string& folder : folders)
    locks.push_back(TEntryLock::waitFor(folder));
  const TSignalCleanupHold hold;
  for (TStagedFile* file : files)
    if (!file->inPlace() && !file->partial_->renameOver(file->destination()))
      return file;
  return nullptr;
}
