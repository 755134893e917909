// Times the viewer's search through a whole help file: opens the file at
// its first topic in an 80 by 25 window, as koru-view does, and searches
// for each pattern in turn from there, printing the seconds each search
// took and what the status line said after it.
//
//   view_search FILE.HLP PATTERN...

#include <chrono>
#include <cstdio>
#include <string>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "helpfile/text_decoder.h"
#include "helpfile/topic_titles.h"
#include "viewer/interactive_source.h"
#include "viewer/interactive_viewer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: view_search FILE.HLP PATTERN...\n", stderr);
    return 2;
  }
  THelpReader reader(argv[1]);
  const TTextDecoder decoder;
  const THelpTitles titles(reader, nullptr);
  THelpViewSource source(reader, nullptr, titles, decoder);
  for (int i = 2; i < argc; ++i) {
    TViewer viewer(source, source.firstTopic(), 80, 25);
    const auto start = std::chrono::steady_clock::now();
    viewer.handle({TKey::character, U'/'});
    for (const char* c = argv[i]; *c != 0; ++c)
      viewer.handle({TKey::character, static_cast<char32_t>(*c)});
    viewer.handle({TKey::enter});
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    std::string status;
    const TFrame frame = viewer.frame();
    for (const TFrameCell& cell : frame.rows.back())
      TTextDecoder::appendUtf8(cell.ch, status);
    std::printf("%-24s %8.3f s  %s\n", argv[i], took.count(), status.c_str());
  }
  return 0;
}
