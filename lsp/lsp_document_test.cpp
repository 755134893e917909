/*
 * Checks pathOfUri against a table of URIs, naming the failing one.
 */
#include "lsp/lsp_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(LspDocument, FileNamesOfUris) {
  // A percent sign without two hex digits stays as it is; another scheme or an empty path gives
  // nullopt.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"file:///help/a%20b.txt", "/help/a b.txt"},
      {"file://localhost/help/guide.txt", "/help/guide.txt"},
      {"file:///C:/help/guide.txt", "C:/help/guide.txt"},
      {"file:///help/100%", "/help/100%"},
      {"untitled:Untitled-1", std::nullopt},
      {"file://", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(pathOfUri(uri), path) << uri;
}

}  // namespace
