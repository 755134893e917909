// Writes help files of hostile shapes, which no ordinary source gives, to
// measure that every reader's work and memory stay bounded by the input:
//
//   gen_crafted_help records <count> <slots> <file>
//       <count> tiny topics of one paragraph and one link to a name never
//       defined; the first <slots> topics have a context each (at most
//       65535), the others no index entry reaches.
//   gen_crafted_help paragraphs <count> <bytes> <file>
//       one topic of <count> wrapping paragraphs of <bytes> bytes of words,
//       with a link in each.
//   gen_crafted_help links <count> <file>
//       one topic of five bytes of text per link, with <count> links that
//       all cover its first 255 bytes.
//
// The files are written through the help model, as koru writes its own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "helpfile/help_store.h"

namespace {

// Words of five letters and a blank, cut to the length.
std::string words(std::size_t length, std::size_t seed) {
  std::string text;
  text.reserve(length);
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += (i % 6 == 5) ? ' ' : static_cast<char>('a' + (seed + i) % 26);
  }
  if (!text.empty()) text.back() = '\n';
  return text;
}

void addParagraph(THelpTopic& topic, std::string_view text) {
  topic.appendParagraph(std::make_unique<THelpParagraph>(text, true));
}

int records(THelpStore& store, long count, long slots) {
  for (long i = 0; i < count; ++i) {
    THelpTopic topic;
    addParagraph(topic, words(8, static_cast<std::size_t>(i)));
    topic.appendLink({-1, 1, 5});
    if (i < slots) store.noteContext(static_cast<int>(i));
    store.storeTopic(&topic);
  }
  return 0;
}

int paragraphs(THelpStore& store, long count, long bytes) {
  THelpTopic topic;
  std::int64_t at = 1;
  for (long i = 0; i < count; ++i) {
    addParagraph(topic, words(static_cast<std::size_t>(bytes),
                              static_cast<std::size_t>(i)));
    topic.appendLink({-1, static_cast<std::int16_t>(at % 65536), 5});
    at += bytes;
  }
  store.noteContext(0);
  store.storeTopic(&topic);
  return 0;
}

int links(THelpStore& store, long count) {
  THelpTopic topic;
  // The text in paragraphs of at most 65535 bytes.
  std::string text;
  for (long i = 0; i < count; ++i) text += "xyz, ";
  for (std::size_t at = 0; at < text.size(); at += 65535) {
    addParagraph(topic, std::string_view(text).substr(at, 65535));
  }
  topic.resizeLinks(static_cast<int>(count));
  for (long i = 0; i < count; ++i)
    topic.putLink(static_cast<int>(i), {-1, 1, 255});
  store.noteContext(0);
  store.storeTopic(&topic);
  return 0;
}

long number(const char* text) {
  return std::max(0L, std::atol(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: gen_crafted_help records COUNT SLOTS FILE | "
                 "paragraphs COUNT BYTES FILE | links COUNT FILE\n");
    return 2;
  }
  const std::string shape = argv[1];
  const char* file = argv[argc - 1];
  std::remove(file);
  THelpStore store(new TObjFileStream(file, omOut | omBinary));
  if (shape == "records" && argc == 5) {
    return records(store, number(argv[2]), std::min(number(argv[3]), 65535L));
  }
  if (shape == "paragraphs" && argc == 5) {
    return paragraphs(store, std::min(number(argv[2]), 65535L),
                      std::min(number(argv[3]), 65535L));
  }
  if (shape == "links" && argc == 4) {
    return links(store, std::min(number(argv[2]), 65535L));
  }
  std::fprintf(stderr, "gen_crafted_help: unknown shape %s\n", shape.c_str());
  return 2;
}
