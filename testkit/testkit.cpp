/*
 * Gives tests whole-file reading and writing, a check of how a run ended, the command that starts
 * koru, and input and dump text. The command comes from the environment: koruCommand puts the
 * words of KORU_BIN_PREFIX before koruBinary's path, and runKoru adds the test's arguments and
 * hands the whole to runProgram. A file that cannot be opened or a missing KORU_BIN throws.
 */
#include "testkit/testkit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testkit {

std::string ScopedTempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

std::string readFile(const std::string& path) {
  // Binary mode keeps CR LF and byte 26 as they are on Windows too.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

::testing::AssertionResult endedWith(const RunResult& run, int exitCode,
                                     const std::string& out) {
  if (run.exitCode == exitCode && run.out == out && run.err.empty())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "ended with " << run.exitCode << " (expected " << exitCode
         << ")\nstandard output: \"" << run.out << "\" (expected \"" << out
         << "\")\nstandard error: \"" << run.err << "\" (expected none)";
}

std::string koruBinary() {
  const char* bin = std::getenv("KORU_BIN");
  if (bin == nullptr || *bin == '\0')
    throw std::runtime_error("KORU_BIN is not set");
  return bin;
}

std::vector<std::string> koruCommand() {
  std::vector<std::string> command;
  if (const char* prefix = std::getenv("KORU_BIN_PREFIX")) {
    // Split at white space, so one word of the prefix cannot contain a space; the binary's path is
    // added whole and may.
    std::istringstream words(prefix);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(koruBinary());
  return command;
}

bool koruIsWindowsProgram() {
  return koruBinary().ends_with(".exe");
}

RunResult runKoru(const std::vector<std::string>& args,
                  const std::string& input, const std::string& workDir) {
  std::vector<std::string> command = koruCommand();
  // With the prefix "wine" the program is "wine" and the binary becomes its first argument;
  // without a prefix the binary itself is the program.
  const std::string program = command.front();
  command.erase(command.begin());
  command.insert(command.end(), args.begin(), args.end());
  return runProgram(program, command, input, workDir);
}

std::string manyTopics(int topics, int lines) {
  std::string source;
  for (int topic = 0; topic < topics; ++topic) {
    source += ".topic T" + std::to_string(topic) + "\r\n";
    for (int line = 0; line < lines; ++line)
      source +=
          "Some text of the topic, long enough to take a while to write "
          "out, with a {reference:T0} in it.\r\n";
  }
  return source;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char byte : bytes) {
    // A plain char may be negative from 0x80 on and would index before the digits. 0x4D gives 4
    // and 13, hence "4D".
    const auto c = static_cast<unsigned char>(byte);
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace testkit
