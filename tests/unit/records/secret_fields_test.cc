/*
 * Checks how fields marked secret are found and hidden. A field declared with secret() is flagged
 * in the record listing and its JSON name joins a sorted global list; one declared with
 * nested_secret() is recorded as a pair of holder member name and its own name.
 * redact_secret_fields rewrites a parsed value in place, and redact_secret_body works on raw body
 * text, returning it untouched when nothing is redacted.
 */
#include "records/secret_fields.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/field_table.h"
#include "records/table_listing.h"

namespace brv::records::secret_test {
namespace {

struct Session {
  std::string user;
  std::string session_secret;
};
BRV_DECLARE_RECORD(Session);
BRV_DEFINE_RECORD(Session,
    field<&Self::user>("user"),
    field<&Self::session_secret>("sessionSecret", secret()));

TEST(SecretFields, DeclaredSecretsAreListedAndNamed) {
  EXPECT_EQ(describe_record(record_desc(static_cast<const Session*>(nullptr))),
            "record Session\n"
            "  \"user\": string  read=required write=required\n"
            "  \"sessionSecret\": string  read=required write=required secret\n");
  const auto& names = secret_field_names();
  // binary_search is valid only because secret_field_names() returns the names sorted.
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "sessionSecret"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "user"));
}

TEST(SecretFields, RedactsAtEveryDepthAndNothingElse) {
  nlohmann::json value = nlohmann::json::parse(
      R"({"user":"u","sessionSecret":"s","list":[{"sessionSecret":{"nested":1}},"sessionSecret"],"n":null})");
  // Values of secret members at any depth become "[REDACTED]", even a whole nested object; a
  // string that merely equals the name stays, and true reports a change.
  EXPECT_TRUE(redact_secret_fields(value));
  EXPECT_EQ(value, nlohmann::json::parse(
                       R"({"user":"u","sessionSecret":"[REDACTED]","list":[{"sessionSecret":"[REDACTED]"},"sessionSecret"],"n":null})"));

  nlohmann::json plain = nlohmann::json::parse(R"({"user":"u","items":[1,2]})");
  // false means nothing was redacted.
  EXPECT_FALSE(redact_secret_fields(plain));
}

TEST(SecretFields, BodiesWithoutSecretsStayByteForByte) {
  for (std::string body : {std::string("{ \"user\" : \"u\",\n \"z\": 1.50 }"), std::string("<html>oops</html>"),
                           std::string(""), std::string("[1, 2]")}) {
    // Bodies with nothing to redact, parseable or not, keep their exact spacing and number text
    // such as 1.50.
    EXPECT_EQ(redact_secret_body(body), body);
  }
  // Once something is redacted, the body is reserialized compactly with sorted keys, so b moves
  // before sessionSecret.
  EXPECT_EQ(redact_secret_body(R"([{"sessionSecret":"s","b":2.5}])"), R"([{"b":2.5,"sessionSecret":"[REDACTED]"}])");
  // Text that doesn't parse as JSON but names a secret is replaced as a whole.
  EXPECT_EQ(redact_secret_body("sessionSecret=abc"), "[REDACTED body]");
}

struct Setting {
  std::string name;
  std::string value;
};
struct Settings {
  std::optional<Setting> setting;
};
BRV_DECLARE_RECORD(Setting);
BRV_DECLARE_RECORD(Settings);
BRV_DEFINE_RECORD(Setting,
    field<&Self::name>("name"),
    field<&Self::value>("settingValue", nested_secret()));
BRV_DEFINE_RECORD(Settings, field<&Self::setting>("setting"));

TEST(SecretFields, NestedSecretsOnlyUnderTheirHolder) {
  const auto& nested = nested_secret_field_names();
  // The pair holds the holder's member name "setting", not the record name Setting.
  EXPECT_TRUE(std::binary_search(nested.begin(), nested.end(), std::pair<std::string, std::string>("setting", "settingValue")));
  // The environment variables of the pull answer and of the upsert request.
  EXPECT_TRUE(std::binary_search(nested.begin(), nested.end(), std::pair<std::string, std::string>("env", "value")));
  EXPECT_TRUE(std::binary_search(nested.begin(), nested.end(), std::pair<std::string, std::string>("secrets", "value")));

  // When the holder is a list, the value member of each element is redacted.
  EXPECT_EQ(redact_secret_body(R"({"env":[{"key":"A","value":"s1"},{"key":"B","value":"s2"}]})"),
            R"({"env":[{"key":"A","value":"[REDACTED]"},{"key":"B","value":"[REDACTED]"}]})");
  EXPECT_EQ(redact_secret_body(R"({"workerId":"w","secrets":[{"key":"A","value":"1"}]})"),
            R"({"secrets":[{"key":"A","value":"[REDACTED]"}],"workerId":"w"})");
  EXPECT_EQ(redact_secret_body(R"({"setting":{"name":"n","settingValue":"s"}})"),
            R"({"setting":{"name":"n","settingValue":"[REDACTED]"}})");
  // The same member names elsewhere are not secrets.
  for (std::string body : {std::string(R"({"value":"v","items":[{"value":1}]})"),
                           std::string(R"({"env":"prod","settingValue":"x"})"),
                           std::string(R"({"other":[{"env":[{"key":"k"}]}]})")}) {
    // Matching names outside their holder, or a holder whose elements lack the member, leave the
    // body unchanged.
    EXPECT_EQ(redact_secret_body(body), body);
  }
  // An unparseable body that carries a holder and its member names is replaced whole rather than
  // passed through.
  EXPECT_EQ(redact_secret_body(R"({"env":[{"key":"A","value":"s1"})"), "[REDACTED body]");
}

}  // namespace
}  // namespace brv::records::secret_test
