/*
 * Keeps the two process-wide handlers and calls them when a container fails: a collection error
 * then ends the process, while an allocation failure goes back to the caller.
 */
#include "containers/collection_endings.h"

#include <utility>

#include "platform/process.h"

namespace {

TCollectionErrorHandler collectionErrorHandler = nullptr;
TAllocationFailureHandler allocationFailureHandler = nullptr;

}  // namespace

void collectionError(int code) {
  if (collectionErrorHandler != nullptr) collectionErrorHandler(code);
  // Reached without a handler or after one that returned; code 1 gives status 211.
  exitProcess(212 - code);
}

TCollectionErrorHandler setCollectionErrorHandler(
    TCollectionErrorHandler handler) {
  return std::exchange(collectionErrorHandler, handler);
}

void allocationFailed() {
  if (allocationFailureHandler != nullptr) allocationFailureHandler();
}

TAllocationFailureHandler setAllocationFailureHandler(
    TAllocationFailureHandler handler) {
  return std::exchange(allocationFailureHandler, handler);
}
