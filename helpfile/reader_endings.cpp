#include "helpfile/reader_endings.h"

#include <new>

namespace {

// The innermost scope, whose reader the endings report for.
TReaderEndings* active = nullptr;

}  // namespace

TReaderEndings::TReaderEndings(const THelpReader& reader, TObjReader* stream,
                               std::string what)
    : owner(reader), source(stream), subject(std::move(what)), outer(active) {
  active = this;
}

TReaderEndings::~TReaderEndings() {
  active = outer;
}

void TReaderEndings::fail(const std::string& problem) const {
  const std::int64_t offset = source != nullptr ? source->tellGet() : -1;
  throw owner.error(offset, subject + ": " + problem);
}
