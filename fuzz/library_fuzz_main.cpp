// Fuzz harness of the reading library's promise that every failure is a
// THelpError, running out of memory included: opens the help file named on
// the command line, reads every topic, lays each out in every way the
// library offers, checks the file and reads it as a symbol file too, first
// within 256 MB and then again and again, one allocation failing each
// time, so that memory runs out at every point of the work in turn.
//
//   library_fuzz <help file>
//
// Ends with 0 when only THelpError left the library; anything else that
// leaves it is reported and aborts. It replaces the global allocation
// functions to count, limit and fail allocations, so it is built without
// AddressSanitizer (which reports a failed allocation instead of throwing).

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "helpfile/display_lines.h"
#include "helpfile/help_check.h"
#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"

namespace {

// The first run's budget: what a reader may take for a file of any size.
constexpr std::size_t budget = std::size_t{256} << 20;
std::size_t inUse = 0;
// Allocations made so far, and the one that fails (0: none).
std::size_t made = 0;
std::size_t failing = 0;

void* take(std::size_t size) {
  ++made;
  if (made == failing || size > budget || inUse > budget - size) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  inUse += malloc_usable_size(block);
  return block;
}

void give(void* block) {
  if (block == nullptr) return;
  inUse -= malloc_usable_size(block);
  std::free(block);
}

void readEverything(const std::string& file) {
  THelpReader reader(file);
  for (const int context : reader.contexts()) {
    static_cast<void>(reader.fetchTopic(context));
  }
  static_cast<void>(reader.fetchTopic(-1));
  reader.forEachRecord([](THelpRecord& record) {
    const THelpTopic& topic = *record.topic;
    static_cast<void>(linkPositions(topic));
    for (const int width : {0, 1, 40, 200}) {
      const THelpLayout layout(topic, width);
      static_cast<void>(displayLines(layout));
      THelpLineCursor cursor(topic, width);
      for (THelpLine line; cursor.next(line);) {
      }
    }
  });
  static_cast<void>(checkHelpFile(file, nullptr));
  static_cast<void>(checkHelpFile(file, nullptr, [](const TCheckFinding&) {}));
  const TSymbolFile symbols(file);
  for (const TSymbol& symbol : symbols.symbols()) {
    static_cast<void>(symbols.namesOf(symbol.context));
  }
}

// One run in which the allocation numbered `fail` fails (0: none but
// those past the budget); false when something other than a THelpError
// left the library.
bool runFailing(const std::string& file, std::size_t fail) {
  made = 0;
  failing = fail;
  try {
    readEverything(file);
  } catch (const THelpError&) {
    // The promise kept.
  } catch (const std::exception& e) {
    failing = 0;
    std::fprintf(stderr,
                 "library_fuzz: %s left the library when allocation %zu "
                 "failed: %s\n",
                 typeid(e).name(), fail, e.what());
    return false;
  }
  failing = 0;
  return true;
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = take(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return take(size);
}
void operator delete(void* block) noexcept {
  give(block);
}
void operator delete[](void* block) noexcept {
  give(block);
}
void operator delete(void* block, std::size_t) noexcept {
  give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  give(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  give(block);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string file = argv[1];
  if (!runFailing(file, 0)) std::abort();
  // The allocations of a run are the same each time: let one after the
  // other fail, at most a few hundred spread over the run.
  const std::size_t total = made;
  const std::size_t step = total / 300 + 1;
  for (std::size_t fail = 1; fail <= total; fail += step) {
    if (!runFailing(file, fail)) std::abort();
  }
  return 0;
}
