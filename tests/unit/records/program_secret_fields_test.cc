#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "records/secret_fields.h"
#include "support/process.h"

namespace brv::records::program_secrets_test {
namespace {

std::set<std::string> lines(const std::string& text) {
  std::set<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The program names its secret fields itself, so that the redaction holds
// whichever record tables the linker keeps. The list must cover every secret
// the tables of the whole program mark (jsontool links all of them).
TEST(ProgramSecretFields, CoverEveryFieldTheProgramTablesMarkSecret) {
  const std::string tool = std::string(BRV_TEST_TOOLS_DIR) + "/jsontool";
  ASSERT_TRUE(std::filesystem::exists(tool)) << "build the jsontool target first";
  const std::set<std::string> marked = lines(testing::run_process({tool, "secrets"}).out);
  ASSERT_FALSE(marked.empty());

  std::set<std::string> listed;
  for (std::string_view name : program_secret_fields()) listed.emplace(name);
  for (const auto& [holder, name] : program_nested_secret_fields()) {
    listed.insert(std::string(holder) + "." + std::string(name));
  }
  EXPECT_EQ(marked, listed);
}

TEST(ProgramSecretFields, AreRedactedWithoutTheirTables) {
  const std::string body =
      R"({"accessToken":"a","access_token":"b","token":"c","env":[{"key":"K","value":"v"}],"secrets":[{"key":"S","value":"w"}]})";
  const std::string traced = redact_secret_body(body);
  for (const char* secret : {"\"a\"", "\"b\"", "\"c\"", "\"v\"", "\"w\""}) {
    EXPECT_EQ(traced.find(secret), std::string::npos) << secret << " in " << traced;
  }
}

}  // namespace
}  // namespace brv::records::program_secrets_test
