#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "translate/source_stream.h"

// The topic names of a source with the context numbers the compilation will
// give them, found by reading the source once before it is compiled. Links
// to a name defined further on are then written with its number at once
// instead of a placeholder that would be patched in the help file later.
// The compilation still checks each number when it defines the name.
class TNameScan {
 public:
  // Keeps the name's first number; a later one is a redefinition, which
  // ends the compilation before it matters.
  void note(std::string_view name, std::uint16_t context);
  // The number noted for the name, or -1.
  std::int32_t numberOf(std::string_view name) const;
  // The number of names noted.
  std::size_t size() const { return count; }

 private:
  // A name in `names` with its hash code and number; 12 bytes, so that the
  // scan of a large source stays small beside the name table.
  struct TSlot {
    std::uint32_t code;
    std::uint32_t nameAt;  // offset in `names`; noName when the slot is free
    std::uint16_t context;
    std::uint8_t nameLength;
  };
  static constexpr std::uint32_t noName = 0xFFFFFFFF;

  std::string_view nameOf(const TSlot& slot) const {
    return std::string_view(names).substr(slot.nameAt, slot.nameLength);
  }
  // Doubles the slots when they are seven eighths full.
  void reserveSlot();

  std::string names;  // the names one after another
  std::vector<TSlot> slots;
  std::size_t count = 0;
};

// Reads the source as the compilation will, finding the same header lines:
// the first non-empty line, then every line that begins with "." or the
// character 26, with lines split and ended as the line reader does. Notes
// each name of a header with its number, counting from `counter` as the
// header parser counts; stops at a malformed header, where the compilation
// will stop, and once it holds as many names as the name table can. Reports
// nothing and changes nothing the compilation sees.
void scanTopicNames(TSourceStream& source, std::int32_t counter,
                    TNameScan& names);

// The names of the source being compiled, or null; the name table gives
// entries it creates their scanned number.
extern const TNameScan* theNameScan;
