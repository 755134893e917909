#pragma once

#include "platform/ending_error.h"

// A collection error: a bad index, an absent item, or an array that cannot
// grow. The call that meets it is left before anything is changed. A
// program ends on it through the normal exit path with status 212 - code
// (every caller passes 1, so 211), without a message.
class TCollectionError : public TEndingError {
 public:
  // Whether an allocation the collection could not do without failed.
  enum class TCause { misuse, noMemory };

  explicit TCollectionError(int code, TCause cause = TCause::misuse);

  int code() const { return errorCode; }
  bool outOfMemory() const { return why == TCause::noMemory; }

 private:
  int errorCode;
  TCause why;
};

// Throws the collection error of the code.
[[noreturn]] void collectionError(int code);

// An allocation the classes cannot do without failed: throws collection
// error 1, marked as a lack of memory.
[[noreturn]] void collectionOutOfMemory();
