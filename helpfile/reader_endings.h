#pragma once

// Inside the reading interface: the errors the help model throws while one
// of its calls runs (damaged data, unknown classes, collection errors,
// failed allocations) become a THelpError that names the file, the offset
// the stream had reached and what was being read. A scope belongs to one
// call on one thread; nothing is shared.

#include <new>
#include <string>

#include "containers/collection_endings.h"
#include "helpfile/help_reader.h"
#include "objstream/damage_report.h"
#include "objstream/tobjstrm.h"

class TReaderEndings {
 public:
  TReaderEndings(const THelpReader& reader, TObjReader* stream,
                 std::string about);

  // The stream whose position locates a failure from now on.
  void watch(TObjReader* stream) { source = stream; }
  // What is being read from now on, as the message says it.
  void about(std::string what) { subject = std::move(what); }

  // Throws the error for the problem, at the stream's position.
  [[noreturn]] void fail(const std::string& problem) const;

  // Runs the reading step; an error of the help model in it, or a failed
  // allocation, becomes the reader's error. The stream watched must
  // outlive the step.
  template <class Step>
  auto run(Step step) -> decltype(step()) {
    try {
      return step();
    } catch (const TDataDamage& damage) {
      fail(damageText(damage.condition()));
    } catch (const TStreamFatal&) {
      fail("an object of an unregistered class");
    } catch (const TCollectionError& error) {
      fail(error.outOfMemory() ? memoryText
                               : "damaged data (a collection error)");
    } catch (const std::bad_alloc&) {
      fail(memoryText);
    }
  }

 private:
  static constexpr const char* memoryText = "not enough memory to read it";
  // What a failed check of the help model means, in the reader's words.
  static std::string damageText(const std::string& condition);

  const THelpReader& owner;
  TObjReader* source;
  std::string subject;
};
