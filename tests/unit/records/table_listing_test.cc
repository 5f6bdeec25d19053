/*
 * Checks the text listing of record and enum descriptions and the jsontool helper built with the
 * tests. describe_record prints one line per member with its JSON name, type, read and write rules
 * and aliases, and a strict record notes that it refuses unknown fields. The tool prints the
 * listing for every linked table, which is compared against a golden file, and it reformats JSON
 * read from standard input.
 */
#include "records/table_listing.h"
#include "support/golden.h"
#include "support/process.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brv::records::listing_test {
namespace {

enum class Role { Default, Custom };
BRV_DECLARE_ENUM(Role);
BRV_DEFINE_ENUM(Role, "default", "custom");

struct Summary {
  std::string id;
};
BRV_DECLARE_RECORD(Summary);
BRV_DEFINE_RECORD(Summary, field<&Self::id>("id"));

struct View {
  std::string workspace_id;
  std::optional<std::vector<Summary>> summaries;
  // std::int8_t values in an unordered map are listed as hash_map<i8>.
  std::unordered_map<std::string, std::int8_t> small;
  std::map<std::string, nlohmann::json> cells;
  Role role = Role::Default;
  std::filesystem::path path;
  double credits = 0;
};
BRV_DECLARE_RECORD(View);
// The strict form is what adds "(refuses unknown fields)" to the listing.
BRV_DEFINE_STRICT_RECORD(View,
    tag("type", "one"),
    field<&Self::workspace_id>("workspaceId", alias("spaceId")),
    field<&Self::summaries>("summaries", Write::OmitWhenAbsent),
    field<&Self::small>("small", Read::Default, Write::OmitWhenEmpty),
    field<&Self::cells>("cells"),
    field<&Self::role>("role"),
    field<&Self::path>("path", Write::Skip),
    field<&Self::credits>("credits", Read::Skip));

TEST(TableListing, DescribesEveryFieldOfARecord) {
  EXPECT_EQ(describe_record(record_desc(static_cast<const View*>(nullptr))),
            "record View (refuses unknown fields)\n"
            "  \"type\": tag \"one\"\n"
            "  \"workspaceId\": string  read=required write=required aliases=spaceId\n"
            "  \"summaries\": optional<list<record Summary>>  read=optional write=omit-when-absent\n"
            "  \"small\": hash_map<i8>  read=default write=omit-when-empty\n"
            "  \"cells\": map<json>  read=required write=required\n"
            "  \"role\": enum Role  read=required write=required\n"
            "  \"path\": path  read=required write=skip\n"
            "  \"credits\": f64  read=skip write=required\n");
  EXPECT_EQ(describe_enum(enum_desc(static_cast<const Role*>(nullptr))), "enum Role: \"default\", \"custom\"\n");
}

// The listing of every table linked into brv is kept next to this test. A
// change that adds or alters a record changes the listing; review it and run
// with BRV_UPDATE_GOLDEN=1 to accept it.
TEST(TableListing, ProgramTablesMatchTheGoldenListing) {
  std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/jsontool";
  // Fails early with a hint when the tool binary hasn't been built.
  ASSERT_TRUE(std::filesystem::exists(tool)) << "build the jsontool target first";
  // Only the standard output of the run is compared.
  std::string listing = testing::run_process({tool, "tables"}).out;
  test::expect_matches_golden("golden/records/record_tables.golden", listing, "record tables");
}

TEST(TableListing, ToolFormatsStandardInput) {
  std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/jsontool";
  ASSERT_TRUE(std::filesystem::exists(tool));
  // compact sorts keys, writes 1e16 as 1e+16, keeps 2.0 with its decimal point and ends the output
  // with a newline.
  EXPECT_EQ(testing::run_process({tool, "compact"}, {}, {}, R"({"b":[1,2.0,{}],"a":1e16})").out,
            "{\"a\":1e+16,\"b\":[1,2.0,{}]}\n");
  // pretty keeps empty containers inline and, like compact, adds a final newline.
  EXPECT_EQ(testing::run_process({tool, "pretty"}, {}, {}, R"([[],{"k":null}])").out,
            "[\n  [],\n  {\n    \"k\": null\n  }\n]\n");
}

}  // namespace
}  // namespace brv::records::listing_test
