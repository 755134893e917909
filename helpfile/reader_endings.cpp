/*
 * Turns failures reported through process-wide handlers into exceptions that say what was being
 * read and where. A scope installs four handlers and becomes the active one; a handler words the
 * failure and passes it to the active scope's fail, which throws. Because the handlers and the
 * active pointer are shared, scopes must end in the reverse order of their start and must not
 * overlap between threads.
 */
#include "helpfile/reader_endings.h"

#include <cstring>
#include <new>

#include "containers/collection_endings.h"
#include "objstream/damage_report.h"

namespace {

// The innermost scope, whose reader the endings report for.
TReaderEndings* active = nullptr;

// What a failed check of the help model means, in the reader's words.
std::string damageText(const char* condition) {
  // The keys must match the text of the failed checks exactly. A check that is reworded without
  // its entry here falls through to the general message, so "x > 0" would read "damaged data (x >
  // 0)".
  static const struct {
    const char* condition;
    const char* text;
  } texts[] = {
      {"tag == tagNewObject", "no object record begins here"},
      {"ch == '['", "the record does not begin with its opening mark"},
      {"ch == ']'",
       "the record does not end with its closing mark (it is "
       "truncated or its counts are wrong)"},
      {"name != 0", "the class name is too long"},
      {"entry != 0", "the class name is not a help class"},
      {"class of the record", "a record of the wrong class"},
      {"index < loaded.itemCount",
       "a reference back to an object the record does not hold"},
      {"t != 0", "a reference back to no object"},
      {"target != 0", "not enough memory to read it"},
      {"paragraphs fit the data", "its paragraph count runs past the data"},
      {"text fits the data", "a paragraph's text runs past the data"},
      {"links fit the data", "its link count runs past the data"},
      {"entries fit the data", "its entry count runs past the data"},
      {"index position inside the file",
       "the index position lies outside "
       "the file"},
  };
  for (const auto& entry : texts) {
    if (std::strcmp(entry.condition, condition) == 0) return entry.text;
  }
  return std::string("damaged data (") + condition + ")";
}

void throwDamage(const char* condition, const char*, int) {
  // fail does not return, so control goes back to the failed check only when no scope is active.
  if (active) active->fail(damageText(condition));
}

void throwFatal(int, const void*) {
  if (active) active->fail("an object of an unregistered class");
}

void throwCollectionError(int) {
  if (active) active->fail("damaged data (a collection error)");
}

// Covers allocations that report through the handler; a std::bad_alloc is caught by run, which
// uses the same words.
void throwAllocationFailure() {
  if (active) active->fail("not enough memory to read it");
}

}  // namespace

TReaderEndings::TReaderEndings(const THelpReader& reader, TObjReader* stream,
                               std::string what)
    : owner(reader),
      source(stream),
      subject(std::move(what)),
      outer(active),
      damage(setDamageHandler(throwDamage)),
      fatal(setStreamFatalHandler(throwFatal)),
      collection(setCollectionErrorHandler(throwCollectionError)),
      allocation(setAllocationFailureHandler(throwAllocationFailure)) {
  // Set after outer has saved the previous scope; the other order would make the scope its own
  // outer one.
  active = this;
}

TReaderEndings::~TReaderEndings() {
  active = outer;
  setDamageHandler(damage);
  setStreamFatalHandler(fatal);
  setCollectionErrorHandler(collection);
  setAllocationFailureHandler(allocation);
}

void TReaderEndings::fail(const std::string& problem) const {
  // The offset is where the stream stands at the failure, not where the record began; -1 means
  // that no stream is being watched. A subject "topic 3" gives "topic 3: the class name is too
  // long".
  const std::int64_t offset = source != nullptr ? source->tellGet() : -1;
  throw owner.error(offset, subject + ": " + problem);
}
