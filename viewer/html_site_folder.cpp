#include "viewer/html_site_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "platform/directory.h"
#include "platform/entry_lock.h"
#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/signal_cleanup.h"
#include "util/control_escape.h"
#include "viewer/html_names.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view markerText =
    "This folder is a help site written by koru-view --html. koru-view\n"
    "replaces it when a site is written to the same place again.\n";
// What follows the marker's text when it lists the entries the export
// wrote; a marker without it is from a site written before there was a list.
constexpr std::string_view manifestHeading =
    "\nIt keeps the entries it did not write. It wrote these:\n";
// A marker is only ever a list of names; anything larger is not one.
constexpr std::size_t markerLimit = std::size_t{64} << 20;

constexpr std::string_view newInfix = ".new-";
// The name exchangeEntries parks an old site under where it cannot swap at
// once.
constexpr std::string_view oldInfix = ".old-";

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

// The marker file's text, or nothing when the folder has no marker.
std::optional<std::string> readMarker(const std::string& folder) {
  const std::string path = folder + "/" + std::string(siteMarkerName);
  TFileOpenRequest request;
  request.read = true;
  request.regularOnly = true;
  const TFileHandle handle = fileHandleOpen(path.c_str(), request);
  if (handle == invalidFileHandle) return std::nullopt;
  std::string text;
  const bool read = fileHandleReadUpTo(handle, markerLimit, text);
  fileHandleClose(handle);
  if (!read || text.size() > markerLimit) return std::nullopt;
  return text;
}

// Tells the entries of a site its export wrote from the user's.
class TSiteManifest {
 public:
  explicit TSiteManifest(const std::string& marker) {
    const std::size_t heading = marker.find(manifestHeading);
    if (heading == std::string::npos) return;
    listed_ = true;
    std::size_t at = heading + manifestHeading.size();
    while (at < marker.size()) {
      std::size_t end = marker.find('\n', at);
      if (end == std::string::npos) end = marker.size();
      if (end > at) names_.insert(marker.substr(at, end - at));
      at = end + 1;
    }
  }

  // Whether the export wrote the entry. Without a list, a site written
  // before there was one: its pages, stylesheet and script.
  bool wrote(const std::string& name) const {
    if (name == siteMarkerName) return true;
    if (listed_) return names_.contains(name);
    return name.ends_with(".html") || name == "style.css" ||
           name == "search.js";
  }

 private:
  bool listed_ = false;
  std::set<std::string, std::less<>> names_;
};

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  for (const auto& entry : fs::directory_iterator(folder, failure))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Removes what a stopped export left beside its target: what it wrote, and
// the folder when nothing else is in it. Entries of the user's that it was
// moving stay where they are.
bool removeLeftSite(const std::string& folder) {
  const std::optional<std::string> marker = readMarker(folder);
  if (!marker) return false;
  const TSiteManifest manifest(*marker);
  for (const std::string& name : entriesOf(folder))
    if (manifest.wrote(name) && name != siteMarkerName)
      removeTree(folder + "/" + name);
  const std::vector<std::string> rest = entriesOf(folder);
  if (rest.size() != 1) return false;
  return removeTree(folder);
}

std::string folderOf(const std::string& target) {
  const std::string parent = fs::path(target).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

THtmlSiteFolder::THtmlSiteFolder(std::string_view target, bool force,
                                 const std::vector<std::string>& inputs)
    : target_(targetName(target)), force_(force), inputs_(inputs) {
  checkTarget();
  for (const std::string_view infix : {newInfix, oldInfix})
    TTemporarySibling::removeStale(target_, infix, TSiblingKind::folder,
                                   removeLeftSite);
  try {
    work_ = std::make_unique<TTemporarySibling>(target_, newInfix,
                                                TSiblingKind::folder);
  } catch (const std::runtime_error& error) {
    throw THtmlExportError(
        target_ + ": cannot create a folder beside it: " + error.what());
  }
  writeMarker(false);
}

THtmlSiteFolder::~THtmlSiteFolder() = default;

void THtmlSiteFolder::checkTarget() const {
  switch (entryKind(target_)) {
    case TEntryKind::missing:
      return;
    case TEntryKind::directory:
      break;
    default:
      throw THtmlExportError(target_ + ": exists and is not a folder");
  }
  if (isMountPoint(target_))
    throw THtmlExportError(target_ +
                           ": is a mount point; name a folder inside it");
  if (folderHolds(target_, "."))
    throw THtmlExportError(target_ + ": holds the working folder");
  for (const std::string& input : inputs_)
    if (folderHolds(target_, input))
      throw THtmlExportError(target_ + ": holds " + input +
                             ", which the site is made from");
  if (force_ || directoryIsEmpty(target_) ||
      entryKind(target_ + "/" + std::string(siteMarkerName)) ==
          TEntryKind::regularFile)
    return;
  throw THtmlExportError(
      target_ +
      ": exists and is not a site written by koru-view; --force "
      "replaces it");
}

void THtmlSiteFolder::writeMarker(bool withManifest) {
  std::string text(markerText);
  if (withManifest) {
    text += manifestHeading;
    for (const std::string& name : written_) text += name + "\n";
  }
  writeEntry(siteMarkerName, text, TWrite::replace);
}

void THtmlSiteFolder::writeFile(std::string_view name, std::string_view bytes) {
  createFile(name, bytes);
  listFile(name);
}

void THtmlSiteFolder::createFile(std::string_view name,
                                 std::string_view bytes) const {
  writeEntry(name, bytes, TWrite::create);
}

void THtmlSiteFolder::listFile(std::string_view name) {
  written_.emplace_back(name);
}

void THtmlSiteFolder::appendFile(std::string_view name,
                                 std::string_view bytes) {
  writeEntry(name, bytes, TWrite::append);
}

void THtmlSiteFolder::writeEntry(std::string_view name, std::string_view bytes,
                                 TWrite how) const {
  const std::string path = workPath() + "/" + std::string(name);
  TFileOpenRequest request;
  request.write = true;
  request.create = how != TWrite::append;
  request.truncate = how == TWrite::replace;
  request.exclusive = how == TWrite::create;
  request.append = how == TWrite::append;
  TFileHandle handle = invalidFileHandle;
  {
    // A file made while a signal's clean-up removes the folder would keep
    // it; once made, what is written to it no longer can.
    const TSignalCleanupHold hold;
    handle = fileHandleOpen(path.c_str(), request);
  }
  bool written = handle != invalidFileHandle &&
                 fileHandleWrite(handle, bytes.data(), bytes.size());
  const std::string error = systemError();
  if (handle != invalidFileHandle) written = fileHandleClose(handle) && written;
  if (!written)
    throw THtmlExportError(target_ + "/" + std::string(name) +
                           ": cannot write: " + error);
}

// The entries of the old site that its export did not write; the new site
// must not have written an entry of the same name (or one that differs only
// in case).
std::vector<std::string> THtmlSiteFolder::entriesToKeep() const {
  if (entryKind(target_) != TEntryKind::directory) return {};
  const std::optional<std::string> marker = readMarker(target_);
  if (!marker) return {};
  const TSiteManifest manifest(*marker);
  std::set<std::string> ours;
  for (const std::string& name : written_) ours.insert(lowerCase(name));
  std::vector<std::string> keep;
  std::string clashes;
  for (const std::string& name : entriesOf(target_)) {
    if (manifest.wrote(name)) continue;
    keep.push_back(name);
    if (ours.contains(lowerCase(name)))
      clashes += (clashes.empty() ? "" : ", ") + name;
  }
  if (!clashes.empty())
    throw THtmlExportError(target_ +
                           ": the new site has pages of the names of entries "
                           "it did not write: " +
                           clashes + "; move them away");
  return keep;
}

void THtmlSiteFolder::moveEntries(const std::vector<std::string>& names,
                                  const std::string& from,
                                  const std::string& to) const {
  for (std::size_t moved = 0; moved < names.size(); ++moved) {
    if (renameEntry(from + "/" + names[moved], to + "/" + names[moved]))
      continue;
    const std::string error = systemError();
    const std::string& failed = names[moved];
    while (moved-- > 0)
      renameEntry(to + "/" + names[moved], from + "/" + names[moved]);
    throw THtmlExportError(target_ + "/" + failed +
                           ": cannot keep it in the new site: " + error);
  }
}

std::string THtmlSiteFolder::commit() {
  writeMarker(true);
  const TEntryLock turn = TEntryLock::waitFor(folderOf(target_), [this] {
    std::fprintf(stderr,
                 "koru-view: %s: waiting for another export into its folder\n",
                 escapeControls(target_, TStrayC1::escaped).c_str());
  });
  // Looked at again: the target may have changed while the site was
  // written.
  checkTarget();
  if (entryKind(target_) == TEntryKind::missing) {
    if (!work_->renameOver(target_))
      throw THtmlExportError(
          target_ + ": cannot put the site in place: " + systemError());
    work_.reset();
    return {};
  }
  const std::vector<std::string> keep = entriesToKeep();
  {
    // The user's entries are in the new folder only for as long as the
    // clean-up is held off.
    const TSignalCleanupHold hold;
    moveEntries(keep, target_, workPath());
    if (!work_->exchangeWith(target_)) {
      const std::string error = systemError();
      moveEntries(keep, workPath(), target_);
      throw THtmlExportError(target_ +
                             ": cannot put the site in place: " + error);
    }
  }
  const std::string old = workPath();
  if (!work_->remove())
    return old + ": the old site could not be removed: " + systemError();
  work_.reset();
  return {};
}
