#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
  // A name in `names` with its number and the top byte of its hash code;
  // 8 bytes, so that the scan of a large source stays small beside the name
  // table. The whole code is worked out again when the slots grow.
  struct TSlot {
    std::uint32_t nameAt;  // offset in `names`; noName when the slot is free
    std::uint16_t context;
    std::uint8_t nameLength;
    std::uint8_t codeTop;
  };
  static constexpr std::uint32_t noName = 0xFFFFFFFF;

  std::string_view nameOf(const TSlot& slot) const {
    return std::string_view(names).substr(slot.nameAt, slot.nameLength);
  }
  static std::uint8_t topOf(std::uint32_t code) {
    return static_cast<std::uint8_t>(code >> 24);
  }
  // Doubles the slots when they are seven eighths full.
  void reserveSlot();

  std::string names;  // the names one after another
  std::vector<TSlot> slots;
  std::size_t count = 0;
};

// A name of a header line as the scan reads it.
struct THeaderName {
  std::string name;
  std::uint16_t context = 0;
  bool given = false;  // by "=" number, rather than counted
};

// Where a scan of a source stands, so that it can go on from there.
struct TScanState {
  std::int32_t counter = 2;  // as the header parser counts
  // No non-empty line read yet: the next one is read as a header.
  bool headerNext = true;
  // At a malformed header, or asked to stop: nothing after it counts.
  bool stopped = false;
};

// Reads the source as the compilation will, finding the same header lines:
// the first non-empty line, then every line that begins with "." or the
// character 26, with lines split and ended as the line reader does. Hands
// the names of each header, in the order of its line, to `noteHeader`,
// which returns true to stop; stops at a malformed header, where the
// compilation will stop, without handing on its names. Reports nothing and
// changes nothing the compilation sees.
void scanHeaders(
    TSourceStream& source, TScanState& state,
    const std::function<bool(const std::vector<THeaderName>&)>& noteHeader);

// Notes the names of a header as the compilation defines them, last first;
// true once `names` holds as many names as the name table can, where the
// compilation stops, so that a source of endless headers cannot fill
// memory.
bool noteHeaderNames(const std::vector<THeaderName>& header, TNameScan& names);

// Scans the source from `state` on, noting every name with its number.
void scanTopicNames(TSourceStream& source, TScanState& state, TNameScan& names);
// The same from the start of the source, counting from `counter`.
void scanTopicNames(TSourceStream& source, std::int32_t counter,
                    TNameScan& names);
