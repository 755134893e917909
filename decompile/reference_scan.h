#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_format.h"

// koru's reference scan (scanReferences) over one line, for trying sources
// out: bytes are added to it a few at a time, and it runs on as far as
// they decide it, stopping at a brace whose reference they do not close
// yet.
struct TReferenceScan {
  static constexpr std::size_t npos = std::string::npos;

  std::string line;  // as the scan has left it so far
  std::size_t search = 0;
  std::size_t waiting = npos;  // the brace it stopped at
  std::size_t noted = 0;       // references noted
};

// Where each byte of the line comes from.
struct TScanPlaces {
  std::vector<std::size_t> source;  // the source byte of each line byte
  std::vector<bool> linked;         // inside a reference's text
};

// Says whether a reference the scan notes is the one wanted next.
class TNoteCheck {
 public:
  virtual ~TNoteCheck() = default;
  virtual bool accepts(std::size_t noted, std::size_t offset, std::size_t span,
                       std::string_view target) const = 0;
};

// Adds source bytes, the first of them source byte `fed`, and runs the scan
// on from where it stopped, which gives what a scan of the whole source
// gives, since it only ever stops for want of bytes. False as soon as it
// notes a reference `check` does not want. `places`, when given, follows
// the line.
bool feedScan(TReferenceScan& scan, std::string_view bytes, std::size_t fed,
              const TNoteCheck& check, TScanPlaces* places = nullptr);
