// The JSON answer spooled page by page is the document the JSON printer
// writes for the whole answer at once, byte for byte.

#include "commands/datasources/json_page_spool.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "output/json_print.h"
#include "support/test_context.h"

namespace brv::commands::datasources {
namespace {



std::string whole_document(bool terminal, const std::vector<nlohmann::json>& pages, bool more,
                           const std::optional<std::string>& cursor) {
  testing::TestContext t({.stdout_tty = terminal});
  const nlohmann::json value = {{"has_more", more}, {"next_cursor", cursor ? nlohmann::json(*cursor) : nlohmann::json(nullptr)}, {"results", pages}};
  output::StdoutLock out = t.ctx().lock_stdout();
  EXPECT_TRUE(output::write_json_pretty(out, value, "x"));
  return t.out();
}

std::string spooled_document(bool terminal, const std::vector<nlohmann::json>& pages, bool more,
                             const std::optional<std::string>& cursor) {
  testing::TestContext t({.stdout_tty = terminal});
  JsonPageSpool spool(t.ctx(), terminal);
  for (const nlohmann::json& page : pages) EXPECT_TRUE(spool.add(page));
  output::StdoutLock out = t.ctx().lock_stdout();
  EXPECT_TRUE(spool.print(out, more, cursor));
  return t.out();
}

TEST(JsonPageSpool, WritesTheWholeDocumentByteForByte) {
  const nlohmann::json page = nlohmann::json::parse(R"({"id":"p1","object":"page","properties":{"Name":{"type":"title",
      "title":[{"plain_text":"caf\u00e9 \u009b csi"}]},"N":{"type":"number","number":2.5},"E":{},"A":[]},
      "archived":false,"url":null})");
  const std::vector<std::vector<nlohmann::json>> answers = {{}, {page}, {page, nlohmann::json::object(), nlohmann::json::array({1, "x"}), page}};
  for (const bool terminal : {false, true}) {
    for (const auto& pages : answers) {
      for (const std::optional<std::string>& cursor : {std::optional<std::string>(), std::optional<std::string>("c\u00e9")}) {
        SCOPED_TRACE(std::to_string(pages.size()) + " pages, terminal " + std::to_string(terminal));
        EXPECT_EQ(spooled_document(terminal, pages, cursor.has_value(), cursor),
                  whole_document(terminal, pages, cursor.has_value(), cursor));
      }
    }
  }
}

}  // namespace
}  // namespace brv::commands::datasources
