// Lists the contexts of a help file and prints one topic laid out at a width.
//   show_topic FILE.HLP CONTEXT WIDTH
#include <koru/helpfile/display_lines.h>
#include <koru/helpfile/help_reader.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: show_topic FILE.HLP CONTEXT WIDTH\n";
    return 2;
  }
  try {
    THelpReader reader(argv[1]);
    std::cout << "contexts:";
    for (int context : reader.contexts()) std::cout << ' ' << context;
    std::cout << '\n';
    auto topic = reader.fetchTopic(std::atoi(argv[2]));
    THelpLayout layout(*topic, std::atoi(argv[3]));
    // A wrapped line ends in the blank it broke at; a printout drops it.
    for (const std::string& line : displayLines(layout))
      std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
    return 0;
  } catch (const THelpError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
