// Reading rules of the project file record (workers.json / app.json). The
// record and its file handling belong to the configuration module; these
// cases pin what its reader accepts. They build once that module is part of
// the tree.

#if __has_include("config/project_file.h")

#include "config/project_file.h"

#include <string>

#include <gtest/gtest.h>

#include "records/record_reader.h"

namespace brv::config {
namespace {

// What the text reads as, or the reading error with its position.
std::string shown(std::string_view text) {
  // read_text returns either the record or an error whose text ends with the line and column where
  // reading stopped.
  auto read = records::read_text<WorkersLocalConfig>(text);
  if (!read) return read.error().text();
  const WorkersLocalConfig& c = *read;
  // Absent optionals print as "-", so each case's expected string shows which members were read.
  auto opt = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
  // to_text gives the enums' declared strings, so a version read from "1" and one read from
  // {"1":null} both show 1.
  return "= " + std::string(records::to_text(c.version)) + " " + std::string(records::to_text(c.environment)) +
         " base=" + opt(c.base_url) + " ws=" + opt(c.workspace_id) + " worker=" + opt(c.worker_id) +
         " app=" + opt(c.app_id);
}

// One reading case: the input JSON and the summary or error text that shown() must return for it.
struct Case {
  const char* input;
  const char* expected;
};

// clang-format off
const Case kCases[] = {
  {R"({"version":"1","environment":"prod"})", "= 1 prod base=- ws=- worker=- app=-"},
  {R"({"environment":"stg","version":"1","baseURL":"http://127.0.0.1:3000","workspaceId":"w","workerId":"k","appId":"a"})",
   "= 1 stg base=http://127.0.0.1:3000 ws=w worker=k app=a"},
  {R"({"version":"1","environment":"production"})", "unknown variant `production`, expected one of `local`, `dev`, `stg`, `prod` at line 1 column 41"},
  {R"({"version":"1","environment":"Prod"})", "unknown variant `Prod`, expected one of `local`, `dev`, `stg`, `prod` at line 1 column 35"},
  {R"({"version":"1","environment":{"dev":null}})", "= 1 dev base=- ws=- worker=- app=-"},
  {R"({"version":1,"environment":"dev"})", "expected value at line 1 column 12"},
  {R"({"version":"1.0","environment":"dev"})", "unknown variant `1.0`, expected `1` at line 1 column 16"},
  {R"({"version":{"1":null},"environment":"dev"})", "= 1 dev base=- ws=- worker=- app=-"},
  {R"({"version":"1","environment":"dev","spaceId":"old"})", "= 1 dev base=- ws=old worker=- app=-"},
  {R"({"version":"1","environment":"dev","spaceId":"a","workspaceId":"b"})", "duplicate field `workspaceId` at line 1 column 62"},
  {R"({"version":"1","environment":"dev","workspaceId":"a","spaceId":"b"})", "duplicate field `workspaceId` at line 1 column 62"},
  {R"({"version":"1","environment":"dev","spaceId":"a","spaceId":"b"})", "duplicate field `workspaceId` at line 1 column 58"},
  {R"({"version":"1","environment":"dev","workerId":null})", "= 1 dev base=- ws=- worker=- app=-"},
  {R"({"version":"1","environment":"dev","note":{"by":"hand"}})", "= 1 dev base=- ws=- worker=- app=-"},
  {R"({"version":"1","Environment":"dev"})", "missing field `environment` at line 1 column 35"},
  {R"({})", "missing field `version` at line 1 column 2"},
  {R"({"baseURL":"x"})", "missing field `version` at line 1 column 15"},
  {"{\"version\":\"1\",\"environment\":\"dev\"}\r\n \n", "= 1 dev base=- ws=- worker=- app=-"},
  {R"({"version":"1","environment":"dev"}{})", "trailing characters at line 1 column 36"},
  {R"(["1","local",null,"w",null,null])", "= 1 local base=- ws=w worker=- app=-"},
  {R"(["1","local",null,"w",null])", "invalid length 5, expected struct WorkersLocalConfig with 6 elements at line 1 column 27"},
};
// clang-format on

TEST(ProjectFileRecord, ReadingRules) {
  // The cases show the rules. An enum reads from its exact, case-sensitive string or from a
  // one-key object such as {"dev":null}. spaceId fills workspaceId, and giving both, or either one
  // twice, is a duplicate reported under workspaceId. Unknown members and null optionals are
  // accepted, and trailing whitespace is fine but more text is not. An array is read by position
  // and needs all six elements. Error columns point at the token's last character: in
  // {"version":"1","environment":"Prod"} the value spans columns 30 to 35, so 35 is reported.
  for (const Case& c : kCases) EXPECT_EQ(shown(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace brv::config

#endif
