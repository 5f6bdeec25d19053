// The inputs of a data-source query: the filter from its three sources, the
// sorts, the property selection under its bound, the partial-properties
// warning and the hints of refused queries.
#include "commands/shared/data_source_query.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "json/value_writer.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::shared::data_source_query_test {
namespace {

using nlohmann::json;

// A descriptor reading `bytes` from its start.
class StdinFile {
public:
  // Writes the bytes to a file in its own temporary directory and opens it read-only, so
  // read_filter_arg gets a real descriptor positioned at the start, as stdin would be.
  explicit StdinFile(const std::string& bytes) {
    path_ = dir_.path() / "stdin";
    std::ofstream(path_, std::ios::binary) << bytes;
    fd_ = ::open(path_.c_str(), O_RDONLY);
  }
  // The destructor body closes fd_ before the members, and with them the temporary directory and
  // its file, are destroyed.
  ~StdinFile() { ::close(fd_); }
  int fd() const { return fd_; }

private:
  testing::TempDir dir_;
  std::filesystem::path path_;
  // -1 is also what the tests pass as the descriptor when stdin is not meant to be read.
  int fd_ = -1;
};

// read_filter_arg takes the inline --filter text, the --filter-file path and the stdin descriptor.
// Any JSON value is accepted, arrays and null included. With neither source given, the result is
// an empty optional rather than an error.
TEST(QueryInputsTest, FilterFromTextFileOrStdin) {
  auto inline_filter = read_filter_arg(R"({"property":"Done","checkbox":{"equals":true}})", std::nullopt, -1);
  ASSERT_TRUE(inline_filter);
  EXPECT_EQ(**inline_filter, json::parse(R"({"property":"Done","checkbox":{"equals":true}})"));
  EXPECT_EQ(**read_filter_arg("[1,2]", std::nullopt, -1), json::parse("[1,2]"));
  EXPECT_EQ(**read_filter_arg("null", std::nullopt, -1), json(nullptr));
  EXPECT_FALSE(read_filter_arg(std::nullopt, std::nullopt, -1)->has_value());

  // Empty inline text is not treated as absent: it fails to parse and is reported as a Json error
  // naming --filter.
  auto empty = read_filter_arg("", std::nullopt, -1);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "Failed to parse --filter JSON");
  EXPECT_EQ(empty.error().kind(), CliError::Kind::Json);

  // The inline text wins; the file is never opened.
  EXPECT_EQ(**read_filter_arg("{}", std::filesystem::path("/no/such/file"), -1), json::object());

  // The path "-" selects the descriptor instead of a file.
  StdinFile stdin_object(R"({"a":1})");
  EXPECT_EQ(**read_filter_arg(std::nullopt, std::filesystem::path("-"), stdin_object.fd()), (json{{"a", 1}}));

  // Bytes on stdin that are not valid UTF-8 are reported as an Io read failure, not as a JSON
  // parse failure.
  StdinFile not_utf8("{\"a\":\"\xff\"}");
  auto bad_stdin = read_filter_arg(std::nullopt, std::filesystem::path("-"), not_utf8.fd());
  ASSERT_FALSE(bad_stdin);
  EXPECT_EQ(bad_stdin.error().message(), "Failed to read --filter-file from stdin");
  EXPECT_EQ(bad_stdin.error().kind(), CliError::Kind::Io);

  testing::TempDir dir;
  // A missing file names the path in the message and keeps the underlying error as its source.
  auto missing = read_filter_arg(std::nullopt, dir.path() / "none.json", -1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to read --filter-file " + (dir.path() / "none.json").string());
  EXPECT_NE(missing.error().source(), nullptr);

  std::ofstream(dir.path() / "bad.json") << "{";
  auto bad_file = read_filter_arg(std::nullopt, dir.path() / "bad.json", -1);
  ASSERT_FALSE(bad_file);
  EXPECT_EQ(bad_file.error().message(), "Failed to parse --filter-file JSON");
  // Whitespace around the JSON in a file is accepted.
  std::ofstream(dir.path() / "good.json") << R"(  {"b":[true]} )";
  EXPECT_EQ(**read_filter_arg(std::nullopt, dir.path() / "good.json", -1), json::parse(R"({"b":[true]})"));
}

// Each (name, flag) pair becomes an object, with true meaning descending. The array keeps the
// input order, so the first sort given is the first sent.
TEST(QueryInputsTest, SortsKeepTheirOrder) {
  EXPECT_EQ(brv::json::to_compact_text(sorts_to_values({{"Due Date", true}, {"Name", false}})),
            R"([{"direction":"descending","property":"Due Date"},{"direction":"ascending","property":"Name"}])");
}

// Versions from 2026-12-01 on select properties, including a longer string that starts with it.
// Shorter texts such as 2026-12, and the empty string, do not.
TEST(QueryInputsTest, VersionsThatSelectProperties) {
  for (const char* yes : {"2026-12-01", "2026-12-15", "2027-01-01", "2026-12-01x"}) EXPECT_TRUE(selects_properties(yes)) << yes;
  for (const char* no : {"2026-03-11", "2026-11-30", "", "2026-12"}) EXPECT_FALSE(selects_properties(no)) << no;
}

// A data source whose properties have IDs of the given lengths.
json data_source_with_ids(const std::vector<std::size_t>& lengths) {
  // Four-digit numbering keeps the keys distinct and sorted in index order.
  json properties = json::object();
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    properties["p" + std::to_string(1000 + i)] = {{"id", std::string(lengths[i], 'x')}};
  }
  return {{"properties", properties}};
}

TEST(QueryInputsTest, PropertySelection) {
  const json source = json::parse(R"({"properties":{"Name":{"id":"title"},"Done":{"id":"a%3Bc"},)"
                                  R"("Gone":{"id":null},"Odd":{"id":5},"Bare":{}}})");
  // Only string IDs are collected; the null, numeric and missing IDs give no pair. Pairs follow
  // the nlohmann object's sorted key order, Done before Name, and each ID text is kept as given.
  const public_api::QueryPairs pairs = collect_filter_properties(source, "2026-12-01");
  EXPECT_EQ(pairs, (public_api::QueryPairs{{"filter_properties", "a%3Bc"}, {"filter_properties", "title"}}));
  // An older version, or properties given as an array rather than an object, selects nothing.
  EXPECT_TRUE(collect_filter_properties(source, "2026-03-11").empty());
  EXPECT_TRUE(collect_filter_properties(json::parse(R"({"properties":[]})"), "2026-12-01").empty());

  // Each pair is "filter_properties=" (18 bytes) and its ID, joined by "&":
  // 100 pairs of 61-byte IDs make 100 * 79 + 99 = 7999 bytes.
  std::vector<std::size_t> lengths(100, 61);
  lengths.back() = 62;  // 8000 bytes: sent
  // The bound is all or nothing. At exactly 8000 bytes every ID is sent, and one byte more drops
  // the whole selection rather than trimming it.
  EXPECT_EQ(collect_filter_properties(data_source_with_ids(lengths), "2026-12-01").size(), 100u);
  lengths.back() = 63;  // 8001 bytes: none
  EXPECT_TRUE(collect_filter_properties(data_source_with_ids(lengths), "2026-12-01").empty());
}

TEST(QueryInputsTest, PartialPropertiesWarnOnce) {
  // Three properties with one-byte IDs. Two of the pages carry fewer than three properties and one
  // carries none, yet the warning must appear once.
  const json source = data_source_with_ids({1, 1, 1});
  const std::vector<json> pages = {json::parse(R"({"properties":{"a":{},"b":{},"c":{}}})"),
                                   json::parse(R"({"id":"no properties"})"),
                                   json::parse(R"({"properties":{"a":{}}})"),
                                   json::parse(R"({"properties":{}})")};
  {
    testing::TestContext t;
    // Version 2026-12-01 with 0 IDs sent is the case where pages can come back with only some
    // properties.
    warn_partial_page_properties(t.ctx(), source, "2026-12-01", 0, pages);
    const std::string warning =
        "Pages include only some properties. This data source has 3 properties, too many to request by ID in one "
        "URL. Pass `--brivel-version 2026-03-11` to get every property.";
    const std::string err = t.err();
    EXPECT_NE(err.find(warning), std::string::npos) << err;
    // Equal first and last positions show that the warning text occurs exactly once in stderr.
    EXPECT_EQ(err.find(warning), err.rfind(warning)) << err;
  }
  // There is no warning when all 3 IDs were sent, or under the older version, which the warning
  // itself recommends for getting every property.
  for (auto [version, sent] : std::vector<std::pair<std::string, std::size_t>>{{"2026-12-01", 3}, {"2026-03-11", 0}}) {
    testing::TestContext t;
    warn_partial_page_properties(t.ctx(), source, version, sent, pages);
    EXPECT_EQ(t.err(), "") << version;
  }
  testing::TestContext none;
  // A source without a properties member gives no count to warn about.
  warn_partial_page_properties(none.ctx(), json::object(), "2026-12-01", 0, pages);
  EXPECT_EQ(none.err(), "");
}

// hint_data_source_query_error only attaches a hint; message, kind and status must come through
// unchanged.
TEST(QueryInputsTest, HintsOfRefusedQueries) {
  const std::string not_found =
      "Could not find a data source or database with ID `abc`. Check that the ID or URL points to a data source or "
      "database shared with your integration.";
  const std::string sort_hint =
      "Sort property names are case-sensitive. Sorting by page ID is not supported — pass the exact property name "
      "from the data source.";
  const std::string nesting_hint =
      "Brivel filters nest at most 2 levels (`or` of `and` groups, or vice versa). Restructure or drop to raw JSON "
      "via --filter.";
  struct Case {
    CliError error;
    std::optional<std::string> hint;
  };
  // A 404 gets the not-found hint whatever its text. 400 messages are matched by substring for
  // sort properties, filter properties, filter_properties and nesting. An error that already
  // carries a hint keeps it. An unmatched message, or a plain message error, gets none.
  const std::vector<Case> cases = {
      {CliError::api_with_status("Could not find sort property with name or id: x", 404), not_found},
      {CliError::api_with_status("validation_error: Could not find sort property with name or id: x", 400), sort_hint},
      {CliError::api_with_status("Could not find sort property; body.filter is wrong", 400), sort_hint},
      {CliError::api_with_status("Could not find property with name or id: Done", 400),
       "Filter property names are case-sensitive. Use the exact property name from the data source."},
      {CliError::api_with_status("`filter_properties` contains an invalid attribute", 400),
       "The data source's properties changed while the query ran. Run the command again."},
      {CliError::api_with_status("body.filter.or should be defined", 400), nesting_hint},
      {CliError::api_with_status("the filter too deeply nested", 400), nesting_hint},
      {CliError::api_with_status("Something else", 400), std::nullopt},
      {CliError::api_with_status("not found", 404, std::string("own hint")), "own hint"},
      {error::auth_error("Could not find property", "sign in"), "sign in"},
      {CliError::message("Could not find property"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.message());
    // "abc" is the ID that the not-found hint names.
    const CliError hinted = hint_data_source_query_error(c.error, "abc");
    EXPECT_EQ(hinted.hint(), c.hint);
    EXPECT_EQ(hinted.message(), c.error.message());
    EXPECT_EQ(hinted.kind(), c.error.kind());
    EXPECT_EQ(hinted.status(), c.error.status());
  }
}

}  // namespace
}  // namespace brv::commands::shared::data_source_query_test
