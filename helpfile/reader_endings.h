#pragma once

// Inside the reading interface: for the time one of its calls runs, the
// help model's endings throw a THelpError instead of ending the process.
// The error names the file, the offset the stream had reached and what was
// being read. Scopes nest; each restores what was there before it.

#include <string>

#include "containers/collection_endings.h"
#include "helpfile/help_reader.h"
#include "objstream/damage_report.h"
#include "objstream/tobjstrm.h"

class TReaderEndings {
 public:
  TReaderEndings(const THelpReader& reader, TObjReader* stream,
                 std::string about);
  ~TReaderEndings();
  TReaderEndings(const TReaderEndings&) = delete;
  TReaderEndings& operator=(const TReaderEndings&) = delete;

  // The stream whose position locates a failure from now on.
  void watch(TObjReader* stream) { source = stream; }
  // What is being read from now on, as the message says it.
  void about(std::string what) { subject = std::move(what); }

  // Throws the error for the problem, at the stream's position.
  [[noreturn]] void fail(const std::string& problem) const;

  // Runs the reading step; a failed allocation in it becomes an error too.
  template <class Step>
  auto run(Step step) -> decltype(step()) {
    try {
      return step();
    } catch (const std::bad_alloc&) {
      fail("not enough memory to read it");
    }
  }

 private:
  const THelpReader& owner;
  TObjReader* source;
  std::string subject;
  TReaderEndings* outer;
  // The endings that were installed before, restored at the end.
  TDamageHandler damage;
  TStreamFatalHandler fatal;
  TCollectionErrorHandler collection;
  TAllocationFailureHandler allocation;
};
