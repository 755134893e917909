#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

#include "objstream/write_behind.h"
#include "platform/file_handle.h"

// Open-mode bits (a bit set; callers pass numbers).
inline constexpr int omIn = 0x01;         // open for reading
inline constexpr int omOut = 0x02;        // open for writing
inline constexpr int omAtEnd = 0x04;      // start at the end of the file
inline constexpr int omAppend = 0x08;     // every write at the end; omOut
inline constexpr int omTruncate = 0x10;   // discard the contents
inline constexpr int omNoCreate = 0x20;   // fail if the file does not exist
inline constexpr int omNoReplace = 0x40;  // fail if the file exists
inline constexpr int omBinary = 0x80;     // bytes pass unchanged

// Protection of a created file: 0x100 read-only, anything else read-write.
inline constexpr int readOnlyProtection = 0x100;
inline constexpr int defaultProtection = 0x180;

// What the owner records of the moment output is handed to the system (the
// line being compiled, say), to be given back with a refusal of it.
using TWriteMoment = std::int32_t (*)();

// Called once, on the first write, flush or close of a file buffer that the
// system refused (disk full, I/O error), with the moment the refused bytes
// were handed over (0 without a moment function).
using TWriteFailureHandler = void (*)(std::int32_t moment);

// The owner of output laid out in a file buffer's area ahead of its put
// (TFileBuffer::beginLaying), told when the area is about to go.
class TLaidOutput {
 public:
  // The n bytes laid at `laid` are about to be lost, because the buffer
  // hands its area over or moves its position before they were put: the
  // owner copies them and puts them itself.
  virtual void moveOut(const char* laid, std::size_t n) = 0;

 protected:
  ~TLaidOutput() = default;
};

// A buffered file over an OS file handle, with one position for reading and
// writing. Output is kept in the buffer area and handed to the file in one
// call when the area is full, before a seek that moves the position or
// asks for the end, before a read, at sync and at close, so that the
// file's length asked after such a seek includes every byte written before
// it. A tell, or a seek to the current position, hands nothing over. The
// handle's own position is moved only when it differs from where the next
// transfer must go.
//
// Writing in the background (writeInBackground), the buffer hands its area
// to a writer thread at those same points instead and goes on in another
// one; a refused write is then told at the next point where the file's
// state counts: a read, a seek to the end, bytesRemaining, fileLength,
// sync, settleWrites or close.
//
// Without a file, or on a side the file was not opened for, writes are
// dropped and reads meet end of data at once.
class TFileBuffer : public std::streambuf {
 public:
  // No file; the buffer area is made on first use.
  TFileBuffer() = default;
  // Writes out pending output and closes the file.
  ~TFileBuffer() override;
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  // Opens the named file for the open-mode bits (see the table below) with
  // the protection for a file it creates; false when it has a file already
  // or the open fails.
  //   mode (after omAppend adds omOut)  outcome
  //   neither omIn nor omOut            fails
  //   omOut + omNoCreate + omNoReplace  fails
  //   omIn                              existing file, read only
  //   omOut                             created or emptied, write only;
  //                                     omAtEnd/omAppend keep the contents
  //   omIn + omOut                      created if missing, read-write;
  //                                     emptied only with omTruncate
  //   omNoCreate / omNoReplace          missing / existing file fails
  //   omAtEnd / omAppend                position starts at the end
  bool open(const char* name, int mode, int protection);
  // Takes an open handle (closed by close() and the destructor from then
  // on), reading, writing and appending as its access mode allows, from the
  // handle's position; false when it has a file already or the handle is
  // not open.
  bool attach(TFileHandle handle);
  // Uses the caller's memory as the buffer area (not owned; it must outlive
  // the buffer's use of it); refused (false) when the buffer has a file and
  // already made an area. A length of 0 means unbuffered transfers.
  bool setBuffer(char* memory, std::size_t length);
  // Writes out pending output and closes the file; false when there was no
  // file or the system reported an error.
  bool close();
  // Closes the file without the output still in the area (or laid there):
  // the file keeps what was handed over to the system before, as when the
  // program ends in the middle of its work. Nothing is told.
  void abandon();

  // Whether a file is open.
  bool isOpen() const { return fd != invalidFileHandle; }
  // The OS handle of the file, or invalidFileHandle.
  TFileHandle handle() const { return fd; }
  // Whether the file can be repositioned (not a pipe or a terminal).
  bool seekable() const { return isOpen() && canSeek; }
  // Bytes between the position and the end of the file, pending output
  // included; 0 when the file cannot be read, -1 when it has no length
  // (a pipe). The reader learns it through in_avail(), which this buffer
  // answers exactly: it keeps no get area of the stream buffer's own, so
  // that in_avail() always asks showmanyc().
  std::int64_t bytesRemaining();

  // Installs the function called on the first refused write.
  void setWriteFailureHandler(TWriteFailureHandler handler) {
    failureHandler = handler;
  }
  // Gives the failure handler the moments of the writes.
  void setWriteMoment(TWriteMoment function) { momentOf = function; }
  // Whether the system refused a write, flush or close of this buffer (in
  // the background: as far as settled).
  bool writeFailed() const { return failedWrite; }

  // Hands output to a writer thread from now on, so that what the system
  // spends on writing it overlaps the caller's work. Only a seekable file
  // open for writing, not appending, and with an area of its own or none
  // yet; false (writing on as before) for another one or when no thread
  // can be started. The buffer is then used from one thread only.
  bool writeInBackground();
  // Waits until the output handed over is written and tells a refusal
  // found; false when a write was refused. A program calls it before it
  // tells the user anything, so that a refused write is told before what
  // the program did after it.
  bool settleWrites();
  // Output laid out in place, so that a large record is not first made
  // elsewhere and then copied into the area: beginLaying starts the put
  // area if need be and begins the laying `gap` bytes past the position,
  // when the area has room for `gap` bytes there; false otherwise, and when
  // the buffer lays for another owner. The owner asks layNext for room,
  // lays its bytes there and counts them with addLaid; until putLaid, at
  // most `gap` bytes may be put in front of them. Anything else that
  // touches the area (a put beyond the gap, a seek that moves, sync, a
  // read, close) first gives the laid bytes to owner.moveOut and ends the
  // laying, so nothing is lost and the file gets its bytes as it would
  // have.
  bool beginLaying(std::size_t gap, TLaidOutput& owner);
  // Where the next `atLeast` bytes can be laid, after those laid so far:
  // in the area, or, once it has too little room left, in the writer's
  // next block (in the background); null when neither has the room.
  char* layNext(std::size_t atLeast);
  // Counts n more bytes, laid where layNext said, as laid.
  void addLaid(std::size_t n) {
    (overflowBlock != nullptr ? overflowEnd : laidEnd) += n;
  }
  // Puts the bytes laid, as a put of them would, once exactly `gap` bytes
  // were put in front of them; true then. Otherwise they go to moveOut,
  // and false (also when nothing is being laid).
  bool putLaid();

  // The file's length once the output handed over is written, or -1.
  // Output still in the area is not counted: a seek or sync hands it over.
  std::int64_t fileLength();

 protected:
  int_type overflow(int_type c) override;
  int_type underflow() override;
  int_type uflow() override;
  std::streamsize xsgetn(char* data, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;
  std::streamsize showmanyc() override;

 private:
  // The position the next byte is read from or written to.
  std::int64_t position() const;
  // Makes the owned area unless the buffer has one.
  void ensureArea();
  // Hands the bytes to the file at filePos and moves past them; false when
  // the system refused them (they are dropped).
  bool writeBytes(const char* data, std::size_t n);
  // Hands pending output to the file and empties the put area (leaving
  // none in the background).
  bool writePending();
  // writePending in the background.
  bool handOverPending();
  // Records that n bytes were refused and moves past them; false.
  bool dropRefused(std::size_t n);
  // Makes the put area, of a free block in the background.
  void startPutArea();
  // Leaves read mode and makes the put area, unless writing already.
  void beginWriting();
  // The moment of the owner's function, or 0.
  std::int32_t moment() const { return momentOf == nullptr ? 0 : momentOf(); }
  // Leaves read or write mode: output is written, input dropped; the area
  // then starts at the current position.
  bool settle();
  // Moves the handle to filePos unless it is there already.
  bool placeHandle();
  // Whether the put or the get area is active.
  bool writing() const { return pbase() != nullptr; }
  bool reading() const { return inBegin != nullptr; }
  void dropInput() { inBegin = inNext = inEnd = nullptr; }
  // Ends the laying, giving the laid bytes to their owner.
  void moveLaidOut();
  // Puts the laid bytes of the writer's next block after those of the full
  // area, which goes to the file, and makes that block the area.
  void putOverflow();
  // Ends the laying with the put area's end where it belongs.
  void endLaying();
  // Moves the put area's end, keeping its start and the position.
  void endPutAreaAt(char* end);
  // Records a refused write and tells the handler the first time.
  void noteWriteFailure(std::int32_t refusedMoment);
  // Stops the writer thread once its output is written; false when a write
  // was refused.
  bool stopWritingBehind();
  // Starts the file's state after a successful open or attach.
  void adopt(TFileHandle handle, const TFileAccess& access, std::int64_t start);
  void reset();

  TFileHandle fd = invalidFileHandle;
  // Output laid out in place: the owner, null when nothing is laid, and
  // the laid bytes, in the put area, whose end stands at laidBegin
  // meanwhile so that a put beyond the gap calls overflow.
  TLaidOutput* layer = nullptr;
  char* laidBegin = nullptr;
  char* laidEnd = nullptr;
  char* areaEnd = nullptr;
  // The laid bytes that followed in the writer's next block, which becomes
  // the area once they are put; null when none.
  char* overflowBlock = nullptr;
  char* overflowEnd = nullptr;
  bool canRead = false;
  bool canWrite = false;
  bool appending = false;
  bool canSeek = false;
  std::int64_t readOnlyLength = -1;  // of a file opened for reading only

  std::unique_ptr<char[]> ownedArea;
  char* area = nullptr;  // the buffer area, owned or the caller's
  std::size_t areaSize = 0;
  bool hasArea = false;  // the area is chosen (it may be of length 0)
  char oneByte = 0;      // the input area of an unbuffered read
  // The input read ahead, in the buffer area: bytes [inBegin, inEnd) of the
  // file from filePos, the next at inNext. Null when not reading.
  char* inBegin = nullptr;
  char* inNext = nullptr;
  char* inEnd = nullptr;

  std::int64_t filePos = 0;     // file position of the area's first byte
  std::int64_t handlePos = -1;  // the handle's position, -1 when unknown

  TWriteFailureHandler failureHandler = nullptr;
  TWriteMoment momentOf = nullptr;
  bool failedWrite = false;

  // The writer thread when writing in the background.
  std::unique_ptr<TWriteBehind> behind;
};
