/*
 * Checks how the force-run, capability-run and dry-run answers are read. read_outcome compares a
 * compact rewrite or an error string. The dry-run cases instead use read_bytes directly to inspect
 * individual fields. The cases contrast members the reader ignores with those it demands.
 */
#include "records/capabilities/capability_run.h"

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/record_writer.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::read_outcome;

TEST(CapabilityRunRead, ForceRunAndRunResults) {
  EXPECT_EQ(read_outcome<SyncForceRunResponse>(R"({"success":true})"), R"({"success":true})");
  // The unexpected runId is dropped silently rather than refused.
  EXPECT_EQ(read_outcome<SyncForceRunResponse>(R"({"success":false,"runId":"r"})"), R"({"success":false})");
  EXPECT_EQ(read_outcome<SyncForceRunResponse>(R"({})"), "error: missing field `success` at line 1 column 2");

  // The run's result is required but may be any value, null included.
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"({"result":null})"), R"({"result":null})");
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"({"result":[1, 2]})"), R"({"result":[1,2]})");
  // Inside the free-form result, a duplicate key keeps its last value ("x" replaces 1.0) and keys
  // come out sorted. The duplicate record field at the next check is an error instead.
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"({"result":{"b":1.0,"a":-2,"b":"x"}})"),
            R"({"result":{"a":-2,"b":"x"}})");
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"({})"), "error: missing field `result` at line 1 column 2");
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"({"result":1,"result":null})"),
            "error: duplicate field `result` at line 1 column 20");
  // The single-element array form fills result positionally.
  EXPECT_EQ(read_outcome<RunCapabilityResponse>(R"([null])"), R"({"result":null})");
}

TEST(CapabilityRunRead, DryRunPages) {
  // Here nextContext: null is kept as a JSON null value rather than treated as absent, while the
  // missing collectionId leaves the optional empty.
  auto read = read_bytes<SyncDryRunResponseWrapper>(R"({"result":{"done":true,"nextContext":null,"objects":[]}})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(read->result.done);
  EXPECT_TRUE(read->result.next_context.is_null());
  EXPECT_TRUE(read->result.objects.empty());
  EXPECT_FALSE(read->result.collection_id.has_value());

  // The unknown "extra" and "more" members are ignored, and properties may be null or an object.
  read = read_bytes<SyncDryRunResponseWrapper>(
      R"({"result":{"done":false,"nextContext":{"page":2},"collectionId":"c","extra":1,)"
      R"("objects":[{"key":"a","properties":null},{"key":"b","properties":{"Name":"x"},"more":[]}]}})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->result.next_context, nlohmann::json({{"page", 2}}));
  EXPECT_EQ(read->result.collection_id, "c");
  ASSERT_EQ(read->result.objects.size(), 2u);
  EXPECT_TRUE(read->result.objects[0].properties.is_null());
  // The compact rewrite of the second object drops the ignored "more" member.
  EXPECT_EQ(to_compact(read->result.objects[1]).value(), R"({"key":"b","properties":{"Name":"x"}})");

  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":null})"),
            "error: invalid type: null, expected struct SyncDryRunResponse at line 1 column 14");
  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":{"done":true,"nextContext":1,"objects":[{"key":"a"}]}})"),
            "error: missing field `properties` at line 1 column 61");
  // Missing-field errors point at the closing brace of the object that lacks the field. In
  // {"result":{"objects":[]}} that brace is character 24.
  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":{"objects":[]}})"),
            "error: missing field `done` at line 1 column 24");
  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":{"done":true,"objects":[]}})"),
            "error: missing field `nextContext` at line 1 column 36");
  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":{"done":true,"nextContext":0}})"),
            "error: missing field `objects` at line 1 column 39");
  EXPECT_EQ(read_outcome<SyncDryRunResponseWrapper>(R"({"result":{"done":true,"nextContext":0,"objects":[{"properties":1}]}})"),
            "error: missing field `key` at line 1 column 66");
}

}  // namespace
}  // namespace brv::records
