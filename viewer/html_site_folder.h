#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A problem that stops writing a site, with the message to show.
class THtmlExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of the file that marks a folder as a site written by koru-view,
// which it may therefore replace.
inline constexpr std::string_view siteMarkerName = ".koru-view-site";

// The folder a site is written to. The files go into a new folder beside the
// target; only commit puts them in its place, so a reader finds either the
// old site or the new one, never half of one:
//   1. the target, when it exists, is renamed aside;
//   2. the new folder is renamed to the target (on failure the old one is
//      renamed back);
//   3. the old folder is removed.
// An existing target is replaced only when it holds the marker file, is
// empty, or force is given, and only when it is a folder.
class THtmlSiteFolder {
 public:
  // Checks the target and creates the new folder; throws THtmlExportError.
  THtmlSiteFolder(std::string_view target, bool force);
  // Removes the new folder unless it was committed.
  ~THtmlSiteFolder();
  THtmlSiteFolder(const THtmlSiteFolder&) = delete;
  THtmlSiteFolder& operator=(const THtmlSiteFolder&) = delete;

  // Writes a new file into the site; throws THtmlExportError.
  void writeFile(std::string_view name, std::string_view bytes);
  // Writes the marker and puts the site in place of the target; throws
  // THtmlExportError when the target could not be replaced. Returns a
  // warning to show when the site is in place but the old one could not be
  // removed, otherwise an empty string.
  std::string commit();

  // The folder being written.
  const std::string& workPath() const { return work_; }

 private:
  void checkTarget() const;

  std::string target_;
  bool force_;
  std::string work_;
  bool committed_ = false;
};
