// The JSON answer spooled page by page is the document the JSON printer
// writes for the whole answer at once, byte for byte.

#include "commands/datasources/json_page_spool.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "output/json_print.h"
#include "support/test_context.h"

namespace brv::commands::datasources {
namespace {

// Builds the expected text without the spool. Each page is parsed whole into an array, then
// wrapped with has_more, next_cursor (null when there is no cursor) and results. That value goes
// once through write_json_pretty in its own context, whose stdout is a terminal or not as asked.
std::string whole_document(bool terminal, const std::vector<std::string>& pages, bool more,
                           const std::optional<std::string>& cursor) {
  testing::TestContext t({.stdout_tty = terminal});
  nlohmann::json results = nlohmann::json::array();
  for (const std::string& page : pages) results.push_back(json::parse_value(page, json::Input::Bytes).value());
  const nlohmann::json value = {{"has_more", more},
                                {"next_cursor", cursor ? nlohmann::json(*cursor) : nlohmann::json(nullptr)},
                                {"results", results}};
  output::StdoutLock out = t.ctx().lock_stdout();
  EXPECT_TRUE(output::write_json_pretty(out, value, "x"));
  return t.out();
}

// One page at a time (add), or `per_batch` pages rendered together and
// added at once.
std::string spooled_document(bool terminal, const std::vector<std::string>& pages, bool more,
                             const std::optional<std::string>& cursor, std::size_t per_batch) {
  testing::TestContext t({.stdout_tty = terminal});
  // The spool is told about the terminal as well as getting the context, so both documents are
  // written under the same terminal setting.
  JsonPageSpool spool(t.ctx(), terminal);
  // One tape is reused, reading each page in turn, so the spool must have taken what it needs from
  // a page before the next read.
  json::Tape tape;
  std::string rendered;
  std::size_t in_batch = 0;
  for (std::string page : pages) {
    EXPECT_TRUE(tape.read(page, json::Input::Bytes));
    // With one page a batch, pages go straight through add. Otherwise render appends each page's
    // text to `rendered`, to be handed over later.
    if (per_batch == 1) {
      EXPECT_TRUE(spool.add(tape, tape.root()));
      continue;
    }
    spool.render(tape, tape.root(), rendered);
    // Once `per_batch` pages are rendered, they are handed over with their count, and the buffer
    // and count start again from empty.
    if (++in_batch == per_batch) {
      EXPECT_TRUE(spool.add_rendered(rendered, in_batch));
      rendered.clear();
      in_batch = 0;
    }
  }
  // Hands over what is left: with 4 pages and batches of 3, the last page goes here alone. When
  // nothing is left, an empty text with a count of 0 must still succeed.
  EXPECT_TRUE(spool.add_rendered(rendered, in_batch));
  output::StdoutLock out = t.ctx().lock_stdout();
  // has_more and the cursor are only given at the end, after every page has been added.
  EXPECT_TRUE(spool.print(out, more, cursor));
  return t.out();
}

TEST(JsonPageSpool, WritesTheWholeDocumentByteForByte) {
  // Keys out of order and given twice, escapes, numbers of every kind.
  const std::string page = R"({"object":"page","id":"p1","properties":{"Name":{"type":"title",
      "title":[{"plain_text":"caf\u00e9 \u009b csi \"q\" \\ \ud83d\ude00 \n"}]},"N":{"type":"number","number":2.50},
      "E":{},"A":[],"B":[-0,1e2,-7,18446744073709551615,18446744073709551616,0.00001,1e-7,3.0]},
      "archived":false,"url":null,"id":"p1-again","\u00e9":true,"e\u0301":1})";
  const std::vector<std::string> long_answer(3000, page);  // beyond what is held in memory
  // The answers are none, one page, a mix that includes an empty object and an array as pages, and
  // the long run.
  const std::vector<std::vector<std::string>> answers = {{}, {page}, {page, "{}", R"([1,"x"])", page}, long_answer};
  for (const bool terminal : {false, true}) {
    for (const auto& pages : answers) {
      // `more` is true exactly when a cursor is given, so has_more and next_cursor always agree.
      for (const std::optional<std::string>& cursor : {std::optional<std::string>(), std::optional<std::string>("c\u00e9")}) {
        for (const std::size_t per_batch : {1, 3}) {
          SCOPED_TRACE(std::to_string(pages.size()) + " pages, terminal " + std::to_string(terminal) + ", " +
                       std::to_string(per_batch) + " a batch");
          const std::string spooled = spooled_document(terminal, pages, cursor.has_value(), cursor, per_batch);
          // EXPECT_TRUE on == is used in place of EXPECT_EQ so that a failure shows only the first
          // 2000 bytes of a document that may be very large.
          EXPECT_TRUE(spooled == whole_document(terminal, pages, cursor.has_value(), cursor)) << spooled.substr(0, 2000);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brv::commands::datasources
