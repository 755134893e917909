#pragma once

// The help file format: its layout and every constant that writing or
// reading one depends on, defined here once. All integers are little-endian.
//
//   offset  size  field
//   0       4     helpFileSignature, "MUPK" (helpFileMagic as one unit)
//   4       4     signed 32-bit: file length - 8 (the bytes after this field)
//   8       4     signed 32-bit: position of the index record
//   12      ...   the topic records (the first at helpHeaderSize), in the
//                 order stored, without gaps: each a pointer record for a
//                 new object of class topicClassName (tag tagNewObject,
//                 "[", the class name, the topic's fields, "]")
//   index   ...   the index record: a pointer record for a new object of
//                 class indexClassName; the file ends with it
//
// Topic fields:
//   2     paragraph count, at most topicParagraphLimit
//   per paragraph: 2 text length, 2 wrap flag (1 or 0), the text bytes
//   2     link count, at most topicLinkLimit
//   per link: 2 signed target, 2 signed start position, 1 span
// Index fields:
//   2     slot count
//   per slot: 4 signed position of the topic record, -1 for none
//
// Topic text is 8-bit, without a character set. Inside a cross reference
// every blank is stored as boundBlank, so that a viewer never breaks a
// reference across lines; elsewhere that byte is text like any other. A
// link's target is a context number, or unresolvedTarget when no topic
// defines its name. A link's start is its position in the topic text,
// counted from 1 over all paragraphs, of which only the low 16 bits are
// stored. The counts in a record are also bounded by the collections that
// hold them (collectionCapacityLimit, containers/ptr_collection.h).
//
// Every record is written after a seek, so it never refers back to an
// earlier one. A new file's header stays zero until the store is destroyed;
// the header is the last thing written.

#include <cstdint>
#include <string_view>

// The four characters that begin every help file.
inline constexpr std::string_view helpFileSignature = "MUPK";

// The signature read as one 32-bit little-endian unit, as it is compared
// and written.
inline constexpr std::uint32_t helpFileMagic =
    static_cast<std::uint32_t>(helpFileSignature[0]) |
    static_cast<std::uint32_t>(helpFileSignature[1]) << 8 |
    static_cast<std::uint32_t>(helpFileSignature[2]) << 16 |
    static_cast<std::uint32_t>(helpFileSignature[3]) << 24;

// The header's size: the first topic record begins here.
inline constexpr std::int32_t helpHeaderSize = 12;

// The classes the records are stored under.
inline constexpr char topicClassName[] = "THelpTopic";
inline constexpr char indexClassName[] = "THelpIndex";

// A blank inside a cross reference, as stored.
inline constexpr char boundBlank = '\xFF';

// The target of a link to a name that no topic defines (-1 as signed), and
// the placeholder the compiler writes until the name is defined.
inline constexpr std::uint16_t unresolvedTarget = 0xFFFF;

// The largest context number the index holds: its slot count is 16 bits
// and grows to the next multiple of 10.
inline constexpr int maxContext = 65529;

// The most paragraphs and links a topic holds: their counts are 16 bits.
inline constexpr std::int32_t topicParagraphLimit = 65535;
inline constexpr std::int32_t topicLinkLimit = 65535;
