/*
 * Builds a site in a temporary folder beside the target and puts it in place by renaming, so the
 * target stays untouched until commit. The constructor checks the target and creates the folder,
 * writeFile fills it, and commit moves an old site aside and the new one in. Until that succeeds
 * committed_ is false, and the destructor removes the temporary folder.
 */
#include "viewer/html_site_folder.h"

#include <cerrno>
#include <cstring>

#include "platform/directory.h"
#include "platform/file_handle.h"

namespace {

// Only the presence of the marker file counts; checkTarget does not read this text.
constexpr std::string_view markerText =
    "This folder is a help site written by koru-view --html. koru-view\n"
    "replaces it when a site is written to the same place again.\n";

// Reads errno, so it must run before another call can change it; commit saves the text before it
// cleans up.
std::string systemError() {
  return std::strerror(errno);
}

// The target without trailing slashes; names that cannot be renamed are
// refused.
std::string targetName(std::string_view given) {
  // "site//" becomes "site"; with the slash kept, the ".new-" folder would land inside the target.
  // "/" keeps its slash, has an empty last part and is refused.
  std::string name(given);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  const std::string last =
      slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..")
    throw THtmlExportError(std::string(given) +
                           ": cannot be replaced; name the site's folder");
  return name;
}

}  // namespace

THtmlSiteFolder::THtmlSiteFolder(std::string_view target, bool force)
    : target_(targetName(target)), force_(force) {
  checkTarget();
  // A folder beside the target is normally on the same file system, which a rename requires.
  work_ = makeUniqueDirectory(target_ + ".new-");
  if (work_.empty())
    throw THtmlExportError(
        target_ + ": cannot create a folder beside it: " + systemError());
}

THtmlSiteFolder::~THtmlSiteFolder() {
  if (!committed_) removeTree(work_);
}

void THtmlSiteFolder::checkTarget() const {
  switch (entryKind(target_)) {
    case TEntryKind::missing:
      return;
    case TEntryKind::directory:
      if (force_ || directoryIsEmpty(target_) ||
          entryKind(target_ + "/" + std::string(siteMarkerName)) ==
              TEntryKind::regularFile)
        return;
      throw THtmlExportError(
          target_ +
          ": exists and is not a site written by koru-view; --force "
          "replaces it");
    default:
      // Even --force replaces only folders.
      throw THtmlExportError(target_ + ": exists and is not a folder");
  }
}

void THtmlSiteFolder::writeFile(std::string_view name, std::string_view bytes) {
  const std::string path = work_ + "/" + std::string(name);
  TFileOpenRequest request;
  request.write = true;
  request.create = true;
  // Creation fails if the file exists, so a name used twice is an error and not a lost page.
  request.exclusive = true;
  const TFileHandle handle = fileHandleOpen(path.c_str(), request);
  bool written = handle != invalidFileHandle &&
                 fileHandleWrite(handle, bytes.data(), bytes.size());
  const std::string error = systemError();
  // The close stands first so that it runs after a failed write too. Its result counts because a
  // delayed write error may appear only then.
  if (handle != invalidFileHandle) written = fileHandleClose(handle) && written;
  if (!written)
    throw THtmlExportError(target_ + "/" + std::string(name) +
                           ": cannot write: " + error);
}

std::string THtmlSiteFolder::commit() {
  writeFile(siteMarkerName, markerText);
  // Looked at again: the target may have changed while the site was
  // written.
  checkTarget();
  std::string aside;
  if (entryKind(target_) != TEntryKind::missing) {
    // An empty folder reserves the name; renaming a folder onto an empty one
    // replaces it.
    aside = makeUniqueDirectory(target_ + ".old-");
    if (aside.empty() || !renameEntry(target_, aside)) {
      const std::string error = systemError();
      if (!aside.empty()) removeTree(aside);
      throw THtmlExportError(target_ +
                             ": cannot move the old site aside: " + error);
    }
  }
  if (!renameEntry(work_, target_)) {
    const std::string error = systemError();
    // Tries to give the old site its name back; the new one is removed by the destructor.
    if (!aside.empty()) renameEntry(aside, target_);
    throw THtmlExportError(target_ +
                           ": cannot put the site in place: " + error);
  }
  committed_ = true;
  // The new site is already in place, so a leftover old one is only a warning.
  if (!aside.empty() && !removeTree(aside))
    return aside + ": the old site could not be removed: " + systemError();
  return {};
}
