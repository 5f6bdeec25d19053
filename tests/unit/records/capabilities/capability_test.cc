/*
 * Checks how Capability and the response records built on it are read from JSON and written back,
 * with each case pinned to one exact text. Most cases go through read_outcome, which reads with
 * read_bytes and writes back with to_compact, so one string comparison covers the reader, the
 * writer and the error message with its position. A record is accepted as an object, where unknown
 * members are skipped and duplicates refused, or as a positional array, where trailing elements
 * with defaults may be left off. The last test writes a fully filled Capability with to_pretty to
 * pin the order of its members.
 */
#include "records/capabilities/capability.h"

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/record_writer.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::read_outcome;
using testing::ReadCase;

// Shared by the Objects and Workflow instantiations; each ReadCase pairs a body with either its
// compact write-back or "error: " followed by the reader's message.
class CapabilityRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CapabilityRead, ReadsOrFailsExactly) {
  // Streaming the body names the failing input. Worked example from the cases: config
  // {"b":1,"a":{"d":2,"c":3},"b":4} keeps the last "b" and writes every object's keys sorted,
  // giving {"a":{"c":3,"d":2},"b":4}. The array ["x","k",{},null,["u"],{"a":1}] fills `_tag`,
  // `key`, `state`, `workflowData`, `webhookUrls` and `config` in that order, so seven elements
  // end in a trailing-characters error, and ["webhook"] fails because `key` has no default. `_tag`
  // is kept as given, so "Webhook" and "x" read back unchanged.
  EXPECT_EQ(read_outcome<Capability>(GetParam().body), GetParam().expected) << GetParam().body;
}

// Written back, an absent `state` shows as null while `workflowData`,
// `config` and an empty `webhookUrls` are left out.
INSTANTIATE_TEST_SUITE_P(Objects, CapabilityRead, ::testing::Values(
    ReadCase{R"({"_tag":"webhook","key":"hook"})", R"({"_tag":"webhook","key":"hook","state":null})"},
    ReadCase{R"({"_tag":"webhook","key":"k","webhookUrls":null})",
             "error: invalid type: null, expected a sequence at line 1 column 46"},
    ReadCase{R"({"_tag":"webhook","key":"k","webhookUrls":[]})", R"({"_tag":"webhook","key":"k","state":null})"},
    ReadCase{R"({"_tag":"webhook","key":"k","webhookUrls":["https://h/a","https://h/b"]})",
             R"({"_tag":"webhook","key":"k","state":null,"webhookUrls":["https://h/a","https://h/b"]})"},
    ReadCase{R"({"_tag":"Webhook","key":"k"})", R"({"_tag":"Webhook","key":"k","state":null})"},
    ReadCase{R"({"_tag":"x","key":"k","state":null})", R"({"_tag":"x","key":"k","state":null})"},
    ReadCase{R"({"_tag":"x","key":"k","state":{}})",
             R"({"_tag":"x","key":"k","state":{"uniqueWebhookIds":null}})"},
    ReadCase{R"({"_tag":"custom_block","key":"k","state":{"definitionId":"d1","uniqueWebhookIds":null}})",
             R"({"_tag":"custom_block","key":"k","state":{"uniqueWebhookIds":null,"definitionId":"d1"}})"},
    ReadCase{R"({"_tag":"x","key":"k","config":null})", R"({"_tag":"x","key":"k","state":null})"},
    ReadCase{R"({"_tag":"x","key":"k","config":{}})", R"({"_tag":"x","key":"k","state":null,"config":{}})"},
    ReadCase{R"({"_tag":"x","key":"k","config":[]})", R"({"_tag":"x","key":"k","state":null,"config":[]})"},
    ReadCase{R"({"_tag":"x","key":"k","config":{"b":1,"a":{"d":2,"c":3},"b":4}})",
             R"({"_tag":"x","key":"k","state":null,"config":{"a":{"c":3,"d":2},"b":4}})"},
    ReadCase{R"({"key":"k"})", "error: missing field `_tag` at line 1 column 11"},
    ReadCase{R"({"_tag":"x","Key":"k"})", "error: missing field `key` at line 1 column 22"},
    ReadCase{R"({"_tag":"x","key":"k","workflowData":null,"workflowData":null})",
             "error: duplicate field `workflowData` at line 1 column 56"},
    ReadCase{R"({"_tag":"x","key":"k","extra":{"deep":[1,{"a":null}]}})",
             R"({"_tag":"x","key":"k","state":null})"},
    ReadCase{R"(["webhook","k"])", R"({"_tag":"webhook","key":"k","state":null})"},
    ReadCase{R"(["x","k",{},null,["u"],{"a":1}])",
             R"({"_tag":"x","key":"k","state":{"uniqueWebhookIds":null},"webhookUrls":["u"],"config":{"a":1}})"},
    ReadCase{R"(["webhook"])", "error: invalid length 1, expected struct Capability with 6 elements at line 1 column 11"},
    ReadCase{R"(["x","k",null,null,[],null,1])", "error: trailing characters at line 1 column 27"},
    ReadCase{R"("webhook")", "error: invalid type: string \"webhook\", expected struct Capability at line 1 column 9"}));

// The first body leaves out `disabled`, `manualInputSchema` and `connections`, and the second sets
// all three, so both the defaults and the filled values are checked on one reused result. The
// refusal of a null `disabled` is pinned in the Workflow cases below.
TEST(WorkflowCapabilitySummary, DisabledDefaultsToFalseButRefusesNull) {
  auto read = read_bytes<WorkflowCapabilitySummary>(R"({"name":"n","description":"d","triggerTypes":["manual"]})");
  // ASSERT ends the test on a failed read, so the dereferences below never touch an empty result.
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_FALSE(read->disabled);
  EXPECT_EQ(read->trigger_types, std::vector<std::string>{"manual"});
  EXPECT_FALSE(read->manual_input_schema.has_value());
  EXPECT_FALSE(read->connections.has_value());

  // The two raw literals are adjacent and join into one body.
  read = read_bytes<WorkflowCapabilitySummary>(R"({"disabled":true,"name":"n","description":"d","triggerTypes":[],)"
                                               R"("manualInputSchema":{"type":"object"},"connections":[null,{"id":1}]})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(read->disabled);
  EXPECT_EQ(*read->manual_input_schema, nlohmann::json({{"type", "object"}}));
  ASSERT_TRUE(read->connections.has_value());
  EXPECT_EQ(read->connections->size(), 2u);
  // `manualInputSchema` and each `connections` element hold any JSON value, so the null first
  // element stays a null value rather than failing or being dropped.
  EXPECT_TRUE((*read->connections)[0].is_null());
}

// Inside `workflowData` a null `disabled` is refused, while a null `connections` or
// `manualInputSchema` reads as absent and is left out on write. `disabled` appears in no written
// form here, even after reading false, and the write test below shows it is also left out when
// true. The array [false,"n","d",["cron"]] gives four of the six elements, and the last two take
// their absent values.
INSTANTIATE_TEST_SUITE_P(Workflow, CapabilityRead, ::testing::Values(
    ReadCase{R"({"_tag":"x","key":"k","workflowData":{"disabled":null,"name":"n","description":"d","triggerTypes":[]}})",
             "error: invalid type: null, expected a boolean at line 1 column 53"},
    ReadCase{R"({"_tag":"x","key":"k","workflowData":{"name":"n","description":"d"}})",
             "error: missing field `triggerTypes` at line 1 column 67"},
    ReadCase{R"({"_tag":"x","key":"k","workflowData":{"name":"n","description":"d","triggerTypes":[],"connections":null,"manualInputSchema":null}})",
             R"({"_tag":"x","key":"k","state":null,"workflowData":{"name":"n","description":"d","triggerTypes":[]}})"},
    ReadCase{R"({"_tag":"x","key":"k","workflowData":[]})",
             // `disabled` has a default, so the first missing element is `name`'s.
             "error: invalid length 1, expected struct WorkflowCapabilitySummary with 6 elements at line 1 column 39"},
    ReadCase{R"({"_tag":"x","key":"k","workflowData":[false,"n","d",["cron"]]})",
             R"({"_tag":"x","key":"k","state":null,"workflowData":{"name":"n","description":"d","triggerTypes":["cron"]}})"}));

// The short form after a pause or resume: `disabled` may be absent or null
// in the object form, but its element cannot be left off the array form.
class CapabilityWithDisabledRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CapabilityWithDisabledRead, ReadsOrFailsExactly) {
  // UpdateCapabilityDisabledResponse wraps a CapabilityWithDisabled of three members, `_tag`,
  // `key` and `disabled`. A `state` in the input is not kept, as the case with "state":{} shows,
  // and an absent `disabled` is written as null.
  EXPECT_EQ(read_outcome<UpdateCapabilityDisabledResponse>(GetParam().body), GetParam().expected) << GetParam().body;
}

// The outer response also reads as an array: [["ai_connector","k",true]] is a one-element response
// whose element is the capability's array form. The singular "1 element" in the last error follows
// the struct's member count.
INSTANTIATE_TEST_SUITE_P(Forms, CapabilityWithDisabledRead, ::testing::Values(
    ReadCase{R"({"capability":{"_tag":"sync","key":"k"}})",
             R"({"capability":{"_tag":"sync","key":"k","disabled":null}})"},
    ReadCase{R"({"capability":{"_tag":"sync","key":"k","disabled":true}})",
             R"({"capability":{"_tag":"sync","key":"k","disabled":true}})"},
    ReadCase{R"({"capability":["sync","k"]})",
             "error: invalid length 2, expected struct CapabilityWithDisabled with 3 elements at line 1 column 26"},
    ReadCase{R"({"capability":["sync","k",null]})",
             R"({"capability":{"_tag":"sync","key":"k","disabled":null}})"},
    ReadCase{R"({"capability":["sync","k",false]})",
             R"({"capability":{"_tag":"sync","key":"k","disabled":false}})"},
    ReadCase{R"({"capability":["sync","k","false"]})",
             "error: invalid type: string \"false\", expected a boolean at line 1 column 33"},
    ReadCase{R"({"capability":{"_tag":"sync","key":"k","state":{}}})",
             R"({"capability":{"_tag":"sync","key":"k","disabled":null}})"},
    ReadCase{R"([["ai_connector","k",true]])",
             R"({"capability":{"_tag":"ai_connector","key":"k","disabled":true}})"},
    ReadCase{R"({})", "error: missing field `capability` at line 1 column 2"},
    ReadCase{R"([])", "error: invalid length 0, expected struct UpdateCapabilityDisabledResponse with 1 element at line 1 column 2"}));

// The list and fetch responses are read from the same body, and equal compact texts show they have
// the same members. The error texts below show that each record reports its own struct name.
TEST(CapabilityResponses, ListAndFetchShareTheirFieldsButNotTheirNames) {
  const std::string_view body =
      R"({"capabilities":[{"_tag":"sync","key":"a"},{"_tag":"webhook","key":"b","state":{"uniqueWebhookIds":["w1"]}}],)"
      R"("webhookBaseUrl":"https://hooks.example"})";
  auto list = read_bytes<ListCapabilitiesResponse>(body);
  auto fetch = read_bytes<FetchAndSaveCapabilitiesResponse>(body);
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_TRUE(fetch) << fetch.error().text();
  ASSERT_EQ(list->capabilities.size(), 2u);
  // Only the second capability carries `state`, so indexing 1 is what makes the optional
  // dereference valid.
  EXPECT_EQ(list->capabilities[1].state->unique_webhook_ids, std::vector<std::string>{"w1"});
  // `.value()` takes the written text, so both writes must succeed for the comparison to run.
  EXPECT_EQ(to_compact(*list).value(), to_compact(*fetch).value());

  // `webhookBaseUrl` may be absent and is then written back as null, while `capabilities` is
  // required.
  EXPECT_EQ(read_outcome<ListCapabilitiesResponse>(R"({"capabilities":[]})"),
            R"({"capabilities":[],"webhookBaseUrl":null})");
  EXPECT_EQ(read_outcome<ListCapabilitiesResponse>(R"({"webhookBaseUrl":"u"})"),
            "error: missing field `capabilities` at line 1 column 22");
  // One capability without `key` fails the whole list; column 52 is the closing brace of the
  // second element, where its members end without `key`.
  EXPECT_EQ(read_outcome<ListCapabilitiesResponse>(R"({"capabilities":[{"_tag":"a","key":"1"},{"_tag":"b"}]})"),
            "error: missing field `key` at line 1 column 52");
  EXPECT_EQ(read_outcome<ListCapabilitiesResponse>(R"([])"),
            "error: invalid length 0, expected struct ListCapabilitiesResponse with 2 elements at line 1 column 2");
  EXPECT_EQ(read_outcome<FetchAndSaveCapabilitiesResponse>(R"([])"),
            "error: invalid length 0, expected struct FetchAndSaveCapabilitiesResponse with 2 elements at line 1 column 2");
  // There are three levels of array here: the response, its capabilities list, and one capability
  // ["tool","t"]. The response's second element, `webhookBaseUrl`, is left off and written as
  // null.
  EXPECT_EQ(read_outcome<FetchAndSaveCapabilitiesResponse>(R"([[["tool","t"]]])"),
            R"({"capabilities":[{"_tag":"tool","key":"t","state":null}],"webhookBaseUrl":null})");
  // This response wraps a full Capability, so its absent `state` is written as null, unlike the
  // CapabilityWithDisabled form.
  EXPECT_EQ(read_outcome<UpdateWebhookSyncVerificationEnabledResponse>(R"({"capability":{"_tag":"webhook","key":"h"}})"),
            R"({"capability":{"_tag":"webhook","key":"h","state":null}})");
  EXPECT_EQ(read_outcome<UpdateWebhookSyncVerificationEnabledResponse>(R"([])"),
            "error: invalid length 0, expected struct UpdateWebhookSyncVerificationEnabledResponse with 1 element at line 1 column 2");
}

// Members are written in declaration order, `_tag`, `key`, `state`, `workflowData`, `webhookUrls`,
// `config`, and to_pretty indents by two spaces per level.
TEST(CapabilityWrite, MembersInOrderWithTheirRules) {
  Capability c;
  c.tag = "webhook";
  c.key = "k";
  // The state's second member is left empty, and the expected text shows it omitted rather than
  // written as null.
  c.state = CapabilityState{std::vector<std::string>{"w"}, std::nullopt};
  // The aggregate order is disabled, name, description, triggerTypes, manualInputSchema,
  // connections. `disabled` is true here, yet the expected text has no such member.
  c.workflow_data = WorkflowCapabilitySummary{true, "n", "d", {"manual"}, std::nullopt, std::nullopt};
  c.webhook_urls = {"https://h/w"};
  // Inside `config` a null member is kept, and "z", given first, is written after "a" because keys
  // come out sorted.
  c.config = nlohmann::json::parse(R"({"z":1,"a":null})");
  EXPECT_EQ(to_pretty(c).value(),
            "{\n"
            "  \"_tag\": \"webhook\",\n"
            "  \"key\": \"k\",\n"
            "  \"state\": {\n"
            "    \"uniqueWebhookIds\": [\n"
            "      \"w\"\n"
            "    ]\n"
            "  },\n"
            "  \"workflowData\": {\n"
            "    \"name\": \"n\",\n"
            "    \"description\": \"d\",\n"
            "    \"triggerTypes\": [\n"
            "      \"manual\"\n"
            "    ]\n"
            "  },\n"
            "  \"webhookUrls\": [\n"
            "    \"https://h/w\"\n"
            "  ],\n"
            "  \"config\": {\n"
            "    \"a\": null,\n"
            "    \"z\": 1\n"
            "  }\n"
            "}");
}

}  // namespace
}  // namespace brv::records
