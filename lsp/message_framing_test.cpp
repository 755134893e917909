/*
 * Feeds made-up streams to TMessageReader and compares the whole list of bodies and problems that
 * come out. readAll serves the bytes in pieces of limited size and calls next until the end,
 * marking problems with "! ".
 */
#include "lsp/message_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The messages and problems that the bytes give, read `chunk` bytes at
// most at a time.
std::vector<std::string> readAll(const std::string& bytes, std::size_t chunk) {
  std::size_t at = 0;
  TMessageReader reader([&](char* data, std::size_t n) {
    // Gives 0 once all bytes are served, which the reader takes as the end of the stream.
    const std::size_t taken = std::min({n, chunk, bytes.size() - at});
    bytes.copy(data, taken, at);
    at += taken;
    return taken;
  });
  std::vector<std::string> read;
  std::string body;
  std::string problem;
  for (;;) {
    const TMessageReader::TStatus status = reader.next(body, problem);
    if (status == TMessageReader::TStatus::end) return read;
    read.push_back(status == TMessageReader::TStatus::message ? body
                                                              : "! " + problem);
  }
}

TEST(MessageFraming, MessagesAndWhatIsWrongWithTheRest) {
  // The accented letter takes two bytes in UTF-8, so its frame announces 4 with the quotes. The
  // last block announces 99 bytes, but one follows.
  const std::string bytes =
      framed("{}") + "Content-Type: x\r\ncontent-length:  5 \r\n\r\n[1,2]" +
      "Content-Length: x\r\n\r\n" + "No-Length: 3\r\n\r\n" + framed("\"é\"") +
      "Content-Length: 99\r\n\r\n{";
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, bytes.size()}) {
    EXPECT_EQ(
        readAll(bytes, chunk),
        (std::vector<std::string>{
            "{}", "[1,2]", "! a header block without a valid Content-Length",
            "! a header block without a valid Content-Length", "\"é\"",
            "! the stream ends inside a message"}))
        << chunk;
  }
  EXPECT_EQ(framed("ab"), "Content-Length: 2\r\n\r\nab");
}

TEST(MessageFraming, BlocksTooLargeArePassedOver) {
  const std::string endless(20000, 'x');
  EXPECT_EQ(readAll(endless + "\r\n\r\n" + framed("1"), 4096),
            (std::vector<std::string>{"! a header block longer than 8192 bytes",
                                      "1"}));
  // The announced length reaches past the end of the stream, so the message behind it is swallowed
  // too and no "2" comes out.
  EXPECT_EQ(
      readAll("Content-Length: 999999999999\r\n\r\n" + framed("2"), 4096),
      (std::vector<std::string>{
          "! a message of 999999999999 bytes, more than the server takes"}));
}

}  // namespace
