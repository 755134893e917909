/*
 * Builds and throws the collection error, whose exit status is derived from the code and whose
 * text tells a lack of memory from other causes.
 */
#include "containers/collection_endings.h"

TCollectionError::TCollectionError(int code, TCause cause)
    : TEndingError(212 - code, false, "",
                   cause == TCause::noMemory ? "collection error (no memory)"
                                             : "collection error"),
      errorCode(code),
      why(cause) {}

void collectionError(int code) {
  throw TCollectionError(code);
}

void collectionOutOfMemory() {
  throw TCollectionError(1, TCollectionError::TCause::noMemory);
}
