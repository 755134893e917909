#pragma once

// Root of the collections, the help objects and the compiler's records.
class TDisposable {
 public:
  // Owners delete objects through a base pointer.
  virtual ~TDisposable() = default;
  // Releases whatever the object owns before it is deleted; nothing here.
  virtual void dispose() {}
};
