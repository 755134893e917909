#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/temporary_sibling.h"

// A problem that stops writing a site, with the message to show.
class THtmlExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of the file that marks a folder as a site written by koru-view,
// which it may therefore replace. It lists the entries the export wrote;
// every other entry of the folder is the user's and is kept when the site
// is written again.
inline constexpr std::string_view siteMarkerName = ".koru-view-site";

// The folder a site is written to. The files go into a new folder beside the
// target (TARGET.new-XXXXXX); only commit puts them in its place, so a
// reader finds either the old site or the new one, never half of one:
//   1. the entries of the old site that it did not write (.git, CNAME) move
//      into the new folder;
//   2. the two folders swap names, at once where the file system can;
//   3. the old site, now beside the target, is removed.
// Commits into one folder take turns: a run waits while another puts its
// site in place. An existing target is replaced only when it holds the
// marker file, is empty, or force is given, and only when it is a folder;
// never, even with force, when it is a mount point or holds the working
// folder or a file the site is made from. A signal that ends the run
// removes the new folder; one that a run killed outright left is removed by
// the next run.
class THtmlSiteFolder {
 public:
  // Checks the target and creates the new folder; throws THtmlExportError.
  // The inputs are the files the site is made from.
  THtmlSiteFolder(std::string_view target, bool force,
                  const std::vector<std::string>& inputs = {});
  // Removes the new folder unless it was committed.
  ~THtmlSiteFolder();
  THtmlSiteFolder(const THtmlSiteFolder&) = delete;
  THtmlSiteFolder& operator=(const THtmlSiteFolder&) = delete;

  // Writes a new file into the site; throws THtmlExportError.
  void writeFile(std::string_view name, std::string_view bytes);
  // Writes a new file as writeFile does, but leaves it to listFile to add
  // it to the list of the entries the site wrote, in the order the list is
  // to have: threads may call it at once.
  void createFile(std::string_view name, std::string_view bytes) const;
  void listFile(std::string_view name);
  // Adds the bytes to the end of a file that writeFile wrote, for a page
  // too large to hold whole; throws THtmlExportError.
  void appendFile(std::string_view name, std::string_view bytes);
  // Writes the marker and puts the site in place of the target; throws
  // THtmlExportError when the target could not be replaced. Returns a
  // warning to show when the site is in place but the old one could not be
  // removed, otherwise an empty string.
  std::string commit();

  // The folder being written.
  const std::string& workPath() const { return work_->path(); }

 private:
  void checkTarget() const;
  void writeMarker(bool withManifest);
  enum class TWrite { create, replace, append };
  void writeEntry(std::string_view name, std::string_view bytes,
                  TWrite how) const;
  std::vector<std::string> entriesToKeep() const;
  void moveEntries(const std::vector<std::string>& names,
                   const std::string& from, const std::string& to) const;

  std::string target_;
  bool force_;
  std::vector<std::string> inputs_;
  std::unique_ptr<TTemporarySibling> work_;
  std::vector<std::string> written_;
};
