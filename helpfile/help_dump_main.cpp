// help_dump: shows every topic of a compiled help file as a viewer would lay
// it out, one block per context that has a topic:
//   context <c>: <n> lines
//   |<line>
//   link <i>: line <l>, column <c>, span <s>, target <t>
// Usage: help_dump <help file> <width>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "helpfile/help_store.h"

namespace {

void showTopic(THelpTopic& topic, int context, int width) {
  topic.setLineWidth(width);
  const int total = topic.lineTotal();
  std::printf("context %d: %d lines\n", context, total);
  for (int n = 1; n <= total; ++n) {
    const std::string line = topic.lineAt(n);
    std::printf("|%s\n", line.c_str());
  }
  for (int i = 0; i < topic.linkTotal(); ++i) {
    const THelpLinkPlace place = topic.locateLink(i);
    std::printf("link %d: line %d, column %d, span %d, target %d\n", i,
                place.line, place.column, place.span, place.target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: help_dump <help file> <width>\n");
    return 1;
  }
  const int width = std::atoi(argv[2]);
  auto stream = new TObjFileStream;
  // Read and write, as a viewer opens it; nothing is written unless a topic
  // is stored.
  stream->open(argv[1], omNoCreate);
  if (!*stream) {
    std::fprintf(stderr, "help_dump: cannot open %s\n", argv[1]);
    delete stream;
    return 1;
  }
  THelpStore store(stream);
  const int slots = store.topicIndex->slotCount;
  for (int context = 0; context < slots; ++context) {
    if (store.topicIndex->topicPosition(context) <= 0) continue;
    THelpTopic* topic = store.fetchTopic(context);
    showTopic(*topic, context, width);
    delete topic;
  }
  return 0;
}
