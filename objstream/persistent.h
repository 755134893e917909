#pragma once

class TObjReader;
class TObjWriter;

// The interface of every class whose objects go into an object stream.
//
// A persistent class derives from TPersistent (next to TDisposable, through
// which it is deleted) and supplies, besides the three operations below, a
// static factory and a static class entry that registers it by name before
// main runs:
//
//   class THelpThing : public TDisposable, public TPersistent {
//    public:
//     static TPersistent* createEmpty();           // new (std::nothrow) ...
//     static const TClassEntry classEntry;
//     const char* className() const override;      // "THelpThing"
//     void* loadFields(TObjReader& reader) override;  // returns this
//     void storeFields(TObjWriter& writer) override;
//   };
//
//   TPersistent* THelpThing::createEmpty() {
//     return new (std::nothrow) THelpThing();
//   }
//   const TClassEntry THelpThing::classEntry(
//       "THelpThing", &THelpThing::createEmpty,
//       persistentBaseOffset<THelpThing>());
//
// Pointers to such a class are written with `writer << pointer` and read
// with `reader >> pointer` (see object_reader.h and object_writer.h).
class TPersistent {
 public:
  // The registered name of the class, as object records carry it.
  virtual const char* className() const = 0;
  // Reads the object's own fields in the order storeFields writes them and
  // returns the address of the complete object this is a part of (`this` of
  // the most derived class, or dynamic_cast<void*>(this)).
  virtual void* loadFields(TObjReader& reader) = 0;
  // Writes the object's own fields; contained objects go through pointers.
  virtual void storeFields(TObjWriter& writer) = 0;

 protected:
  // Persistent objects are destroyed through their other base.
  ~TPersistent() = default;
};
