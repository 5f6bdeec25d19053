/*
 * Tests how the whoami command reads a /v1/users/me answer into a WhoamiIdentity, decides whether
 * the answer is usable, and prints it as a labelled table or as one tab-separated line; it also
 * tests splitting a token into its ID and space ID. The printers write through an
 * output::StdoutLock onto a temporary file, which printed reads back. As the cases show,
 * WhoamiIdentity is compared field by field in the order id, name, type, email, workspace ID,
 * workspace name, owner ID, owner name, owner type.
 */
#include "commands/whoami/identity.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "commands/shared/token_structure.h"

namespace brv::commands::whoami::identity_test {
namespace {

using nlohmann::json;

// Runs a printer against a temporary file and returns what it wrote.
template <class Print>
std::string printed(Print print) {
  // The inner block ends the lock before the file is rewound and read back.
  std::FILE* file = std::tmpfile();
  {
    output::StdoutLock out(file);
    EXPECT_TRUE(print(out));
  }
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

std::string table(const json& answer) {
  return printed([&](output::StdoutLock& out) { return print_whoami_table(out, identity_from_me_response(answer)); });
}
std::string plain(const json& answer) {
  return printed([&](output::StdoutLock& out) { return print_whoami_plain(out, identity_from_me_response(answer)); });
}

// The email is read from the nested "person" object.
const json kPerson = json::parse(R"({"id":"u1","name":"Ada","type":"person","object":"user",
                                      "person":{"email":"ada@example.com"}})");
// For an owner of type workspace, the bot's workspace ID and name also fill the owner ID and owner
// name.
const json kWorkspaceBot = json::parse(R"({"id":"b1","name":"Sync bot","type":"bot",
    "bot":{"workspace_id":"w1","workspace_name":"Acme","owner":{"type":"workspace","workspace":true}}})");

TEST(WhoamiIdentityTest, ReadsAPersonAndABotOwnedByTheWorkspace) {
  EXPECT_EQ(identity_from_me_response(kPerson),
            (WhoamiIdentity{"u1", "Ada", "person", "ada@example.com", {}, {}, {}, {}, {}}));
  EXPECT_EQ(identity_from_me_response(kWorkspaceBot),
            (WhoamiIdentity{"b1", "Sync bot", "bot", {}, "w1", "Acme", "w1", "Acme", "workspace"}));
}

TEST(WhoamiIdentityTest, ReadsTheOwnerByItsType) {
  struct Case {
    const char* bot;
    WhoamiIdentity identity;
  };
  // A user owner gives its ID and name, its email in the email slot, and its own type, so "person"
  // replaces "user". An owner object without a usable type, a null owner, or a bot that is a
  // string leaves only the ID. An unknown type such as "team" is kept.
  const Case cases[] = {
      {R"({"owner":{"type":"user","user":{"id":"u2","name":"Bo","type":"person","person":{"email":"bo@x"}}}})",
       {"b1", {}, {}, "bo@x", {}, {}, "u2", "Bo", "person"}},
      {R"({"owner":{"type":"user","user":{"id":"u2"}}})", {"b1", {}, {}, {}, {}, {}, "u2", {}, "user"}},
      {R"({"owner":{"type":"user","user":"u2"}})", {"b1", {}, {}, {}, {}, {}, {}, {}, "user"}},
      {R"({"owner":{"type":"user"}})", {"b1", {}, {}, {}, {}, {}, {}, {}, "user"}},
      {R"({"workspace_id":"w1","owner":{"type":"workspace"}})", {"b1", {}, {}, {}, "w1", {}, "w1", {}, "workspace"}},
      {R"({"owner":{"type":"team"}})", {"b1", {}, {}, {}, {}, {}, {}, {}, "team"}},
      {R"({"owner":{"type":""}})", {"b1", {}, {}, {}, {}, {}, {}, {}, {}}},
      {R"({"owner":{"type":7}})", {"b1", {}, {}, {}, {}, {}, {}, {}, {}}},
      {R"({"owner":null})", {"b1", {}, {}, {}, {}, {}, {}, {}, {}}},
      {R"("a bot")", {"b1", {}, {}, {}, {}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    json answer = {{"id", "b1"}, {"bot", json::parse(c.bot)}};
    EXPECT_EQ(identity_from_me_response(answer), c.identity) << c.bot;
  }
}

TEST(WhoamiIdentityTest, OnlyNonEmptyStringsCount) {
  // An empty string, null, a number and an array all count as absent. A JSON array as the whole
  // answer gives an empty identity.
  json answer = json::parse(R"({"id":"","name":null,"type":3,"person":{"email":["a@b"]}})");
  EXPECT_EQ(identity_from_me_response(answer), WhoamiIdentity{});
  EXPECT_EQ(identity_from_me_response(json::array()), WhoamiIdentity{});
}

TEST(WhoamiIdentityTest, AnAnswerWithoutIdNameAndTypeIsUnexpected) {
  // Without an ID, name or type the answer is rejected as an Api error with exit code 5. The type
  // alone is enough to accept it.
  auto status = unexpected_me_response(identity_from_me_response(json::parse(R"({"name":"","email":"x"})")));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(status.error().message(), "Unexpected /v1/users/me response.");
  EXPECT_EQ(status.error().hint(), "Run `brv whoami --json` to inspect the raw response.");
  EXPECT_EQ(error::exit_code(status.error()), 5);
  WhoamiIdentity only_type;
  only_type.type = "bot";
  EXPECT_TRUE(unexpected_me_response(only_type));
}

TEST(WhoamiTableTest, PrintsOneLabelLinePerPresentField) {
  // Each label is padded to 13 characters: "Name" plus 9 spaces, "Owner Name" plus 3. Absent
  // fields get no line.
  EXPECT_EQ(table(kPerson),
            "Name         Ada\n"
            "ID           u1\n"
            "Type         person\n"
            "Email        ada@example.com\n");
  EXPECT_EQ(table(kWorkspaceBot),
            "Name         Sync bot\n"
            "ID           b1\n"
            "Type         bot\n"
            "Workspace    Acme (w1)\n"
            "Owner Name   Acme\n"
            "Owner ID     w1\n"
            "Owner Type   workspace\n");
}

TEST(WhoamiTableTest, WorkspaceLineWithOnlyOneOfNameAndId) {
  // With both present the line reads "name (id)"; with only one, that one is shown alone.
  EXPECT_EQ(table(json::parse(R"({"id":"b1","bot":{"workspace_name":"Acme"}})")),
            "ID           b1\nWorkspace    Acme\n");
  EXPECT_EQ(table(json::parse(R"({"id":"b1","bot":{"workspace_id":"w1"}})")), "ID           b1\nWorkspace    w1\n");
}

TEST(WhoamiTableTest, ServerTextCannotDriveTheTerminal) {
  // The tab becomes a space, and the escape sequence with its parameters and the bell are dropped,
  // which leaves "Ad a".
  EXPECT_EQ(table(json::parse(R"({"id":"u1","name":"Ad\ta\u001b[31m\u0007"})")), "Name         Ad a\nID           u1\n");
}

TEST(WhoamiPlainTest, NineTabSeparatedFieldsWithControlCharactersReplaced) {
  // Always nine fields and eight tabs, even when only the ID is present.
  EXPECT_EQ(plain(json::parse(R"({"id":"u1"})")), "u1\t\t\t\t\t\t\t\t\n");
  EXPECT_EQ(plain(kWorkspaceBot), "b1\tSync bot\tbot\t\tw1\tAcme\tw1\tAcme\tworkspace\n");
  // A tab, newline or carriage return inside a value each become one space, so a value can never
  // split the line.
  EXPECT_EQ(plain(json::parse(R"({"id":"u1","name":"A\tB\nC\rD","bot":{"workspace_name":"W\tX"}})")),
            "u1\tA B C D\t\t\t\tW X\t\t\t\n");
}

// The token is split on dots: the second part is the token ID and the third is decoded as the
// space ID. Parts after the third are ignored. Fewer than three parts gives "N/A" for both.
TEST(TokenStructureTest, SplitsTokenIdAndSpaceId) {
  // 20 bytes: 4 of prefix, then the 16 bytes of the space ID.
  const std::string payload = "AAAAAAARIjNEVWZ3iJmqu8zd7v8";  // 00000000 00112233445566778899aabbccddeeff
  // The adjacent literals join into one, so this is the same token as the next line without its
  // extra parts.
  EXPECT_EQ(shared::token_structure("brv." "tid." + payload),
            (shared::TokenStructure{"tid", "00112233-4455-6677-8899-aabbccddeeff"}));
  EXPECT_EQ(shared::token_structure("brv.tid." + payload + ".sig.more"),
            (shared::TokenStructure{"tid", "00112233-4455-6677-8899-aabbccddeeff"}));
  EXPECT_EQ(shared::token_structure("no-dots"), (shared::TokenStructure{"N/A", "N/A"}));
  EXPECT_EQ(shared::token_structure("one.dot"), (shared::TokenStructure{"N/A", "N/A"}));
  EXPECT_EQ(shared::token_structure("brv.tid.AAAAAAARIjNEVWZ3iJmqu8zd7g"), (shared::TokenStructure{"tid", "N/A"}));  // 19 bytes
  // A token with padding, the wrong byte count or characters that are not URL-safe keeps its ID
  // but gets "N/A" as space ID.
  EXPECT_EQ(shared::token_structure("brv.tid." + payload + "=="), (shared::TokenStructure{"tid", "N/A"}));         // padding
  EXPECT_EQ(shared::token_structure("brv.tid.AAAAAAARIjNEVWZ3iJmqu8zd7v/"), (shared::TokenStructure{"tid", "N/A"}));  // not url-safe
  // An empty token ID is kept as empty, not turned into "N/A".
  EXPECT_EQ(shared::token_structure("brv..x"), (shared::TokenStructure{"", "N/A"}));
}

}  // namespace
}  // namespace brv::commands::whoami::identity_test
