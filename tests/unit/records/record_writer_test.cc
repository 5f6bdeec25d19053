/*
 * Checks the text the record writer produces for records, lists, maps, enums, tagged variants and
 * raw JSON values, in both pretty and compact style, and the conversion of the same data into
 * nlohmann::json values. Each record type is declared with the BRV record and enum macros, which
 * bind members to JSON names and per-field write rules, and the tests pin the exact output text.
 * Written text keeps declaration order for record members and sorts map keys, while converted
 * values come back with every object's keys sorted. A failure, such as a path that is not UTF-8,
 * yields an error instead of partial text.
 */
#include "records/record_writer.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/record_value.h"
#include "support/temp_dir.h"

namespace brv::records::writer_test {
namespace {

using nlohmann::json;

enum class SortDirection { Asc, Desc };
BRV_DECLARE_ENUM(SortDirection);
BRV_DEFINE_ENUM(SortDirection, "asc", "desc");

enum class Availability { Enabled, NotEligible, PausedByOwner, PausedByBrivel };
BRV_DECLARE_ENUM(Availability);
BRV_DEFINE_ENUM(Availability, "enabled", "not_eligible", "paused_by_owner", "paused_by_brivel");

// A single-value enum whose text is "1", so the version field is written as a JSON string, not a
// number.
enum class ConfigVersion { V1 };
BRV_DECLARE_ENUM(ConfigVersion);
BRV_DEFINE_ENUM(ConfigVersion, "1");

// sortDirection is left out when unset because of OmitWhenAbsent, while an unset note is still
// written as null; the sample index shows both cases.
struct IndexColumn {
  std::string column_id;
  std::optional<SortDirection> sort_direction;
  std::optional<std::string> note;
};
BRV_DECLARE_RECORD(IndexColumn);
BRV_DEFINE_RECORD(IndexColumn,
    field<&Self::column_id>("columnId"),
    field<&Self::sort_direction>("sortDirection", Write::OmitWhenAbsent),
    field<&Self::note>("note"));

struct Index {
  std::string name;
  std::vector<IndexColumn> columns;
  std::vector<Availability> states;
  std::map<std::string, std::uint64_t> counts;
  bool ready = false;
};
BRV_DECLARE_RECORD(Index);
BRV_DEFINE_RECORD(Index,
    field<&Self::name>("name"),
    field<&Self::columns>("columns"),
    field<&Self::states>("states"),
    field<&Self::counts>("counts"),
    field<&Self::ready>("ready"));

// One field of each value kind the writer handles. skippedFirst sits before the tag, so the first
// member written depends on whether it is set, and tags uses OmitWhenEmpty, which drops an empty
// list rather than an absent one.
struct Scalars {
  std::optional<std::string> skipped_first;
  std::optional<std::int64_t> exit_code;
  std::uint64_t big = 0;
  double credits = 0;
  std::optional<double> last_run;
  std::vector<double> durations;
  std::optional<json> filter;
  json properties;
  std::map<std::string, json> cells;
  std::unordered_map<std::string, std::string> hashed;
  std::optional<std::vector<std::string>> ids;
  std::optional<IndexColumn> column;
  std::int32_t small = 0;
  std::vector<std::string> tags;
  ConfigVersion version = ConfigVersion::V1;
};
BRV_DECLARE_RECORD(Scalars);
BRV_DEFINE_RECORD(Scalars,
    field<&Self::skipped_first>("skippedFirst", Write::OmitWhenAbsent),
    tag("_tag", "sync"),
    field<&Self::exit_code>("exitCode"),
    field<&Self::big>("big"),
    field<&Self::credits>("credits"),
    field<&Self::last_run>("lastRun"),
    field<&Self::durations>("durations"),
    field<&Self::filter>("filter"),
    field<&Self::properties>("properties"),
    field<&Self::cells>("cells"),
    field<&Self::hashed>("hashed"),
    field<&Self::ids>("ids"),
    field<&Self::column>("column"),
    field<&Self::small>("small"),
    field<&Self::tags>("tags", Write::OmitWhenEmpty),
    field<&Self::version>("version"));

// The path member can fail to write: a path that is not valid UTF-8 makes the whole record fail.
struct Download {
  std::string name;
  std::filesystem::path path;
};
BRV_DECLARE_RECORD(Download);
BRV_DEFINE_RECORD(Download, field<&Self::name>("name"), field<&Self::path>("path"));

struct Binding {
  std::string key;
  std::string data_source_id;
  std::optional<std::map<std::string, std::string>> property_ids_by_key;
};
BRV_DECLARE_RECORD(Binding);
BRV_DEFINE_RECORD(Binding,
    field<&Self::key>("key"),
    field<&Self::data_source_id>("data_source_id"),
    field<&Self::property_ids_by_key>("property_ids_by_key", Write::OmitWhenAbsent));

// JSON names differ from member names; the converted value sorts members by JSON name, not by
// member order.
struct Stats {
  std::uint64_t total = 0;
  std::optional<double> failing_since;
  std::optional<std::string> last_error;
  std::vector<double> recent;
};
BRV_DECLARE_RECORD(Stats);
BRV_DEFINE_RECORD(Stats,
    field<&Self::total>("totalUpsertsProcessed"),
    field<&Self::failing_since>("failingSince"),
    field<&Self::last_error>("lastFailureErrorMessage"),
    field<&Self::recent>("recentRunDurationsMs"));

struct Task {
  std::string key;
  json state;
  std::optional<double> initialized_at;
  Stats stats;
};
BRV_DECLARE_RECORD(Task);
BRV_DEFINE_RECORD(Task,
    field<&Self::key>("key"),
    field<&Self::state>("state"),
    field<&Self::initialized_at>("initializedAt"),
    field<&Self::stats>("stats"));

// A record with no fields writes as {} in both styles.
struct Nothing {};
BRV_DECLARE_RECORD(Nothing);
BRV_DEFINE_RECORD(Nothing);

// The tag member is written before body because it is declared first.
struct Detached {
  Nothing body;
};
BRV_DECLARE_RECORD(Detached);
BRV_DEFINE_RECORD(Detached, tag("status", "alreadyDetached"), field<&Self::body>("body"));

struct SourceRavo {
  std::string table_id;
};
BRV_DECLARE_RECORD(SourceRavo);
BRV_DEFINE_RECORD(SourceRavo, tag("type", "ravo"), field<&Self::table_id>("tableId"));
struct SourceCollection {
  std::string collection_id;
};
BRV_DECLARE_RECORD(SourceCollection);
BRV_DEFINE_RECORD(SourceCollection, tag("type", "collection"), field<&Self::collection_id>("collectionId"));
using Source = std::variant<SourceRavo, SourceCollection>;
BRV_DECLARE_TAGGED(Source);
// Maps each value of the type member to a variant alternative; each alternative's record declares
// the same tag first, and the output shows it first.
BRV_DEFINE_TAGGED(Source, "Source", "type",
    {"ravo", "Ravo", &detail::record_of<SourceRavo>},
    {"collection", "Collection", &detail::record_of<SourceCollection>});

struct Join {
  std::string id;
  Source source;
};
BRV_DECLARE_RECORD(Join);
BRV_DEFINE_RECORD(Join, field<&Self::id>("id"), field<&Self::source>("source"));

// Builds data that exercises ordering: counts keys are inserted out of order and differ in case,
// so sorted output puts "B" before "a" (uppercase ASCII sorts first), and the two columns cover a
// set and an unset optional under each write rule.
Index sample_index() {
  Index index;
  index.name = "by_name";
  index.columns.push_back({"c1", SortDirection::Desc, std::nullopt});
  index.columns.push_back({"c2", std::nullopt, "n"});
  index.states = {Availability::PausedByBrivel, Availability::NotEligible};
  index.counts = {{"b", 1}, {"a", 2}, {"B", 3}};
  index.ready = true;
  return index;
}

TEST(RecordWriter, PrettyRecordLayoutWithNestedListsAndRecords) {
  // Pretty style indents two spaces per level, puts each element on its own line and writes a
  // space after each colon; record members keep declaration order while counts comes out sorted.
  EXPECT_EQ(*to_pretty(sample_index()),
            "{\n"
            "  \"name\": \"by_name\",\n"
            "  \"columns\": [\n"
            "    {\n"
            "      \"columnId\": \"c1\",\n"
            "      \"sortDirection\": \"desc\",\n"
            "      \"note\": null\n"
            "    },\n"
            "    {\n"
            "      \"columnId\": \"c2\",\n"
            "      \"note\": \"n\"\n"
            "    }\n"
            "  ],\n"
            "  \"states\": [\n"
            "    \"paused_by_brivel\",\n"
            "    \"not_eligible\"\n"
            "  ],\n"
            "  \"counts\": {\n"
            "    \"B\": 3,\n"
            "    \"a\": 2,\n"
            "    \"b\": 1\n"
            "  },\n"
            "  \"ready\": true\n"
            "}");
  // Compact style is the same text with all whitespace removed.
  EXPECT_EQ(*to_compact(sample_index()),
            R"({"name":"by_name","columns":[{"columnId":"c1","sortDirection":"desc","note":null},)"
            R"({"columnId":"c2","note":"n"}],"states":["paused_by_brivel","not_eligible"],)"
            R"("counts":{"B":3,"a":2,"b":1},"ready":true})");
}

TEST(RecordWriter, EmptyListsMapsAndAbsentValues) {
  // A default Index has an empty name and empty containers; pretty style writes empty lists and
  // maps as [] and {} on one line.
  Index empty;
  EXPECT_EQ(*to_pretty(empty),
            "{\n  \"name\": \"\",\n  \"columns\": [],\n  \"states\": [],\n  \"counts\": {},\n"
            "  \"ready\": false\n}");
  EXPECT_EQ(*to_compact(empty), R"({"name":"","columns":[],"states":[],"counts":{},"ready":false})");
}

TEST(RecordWriter, ValueKindsAndWriteRules) {
  Scalars s;
  s.exit_code = -5;
  // The largest uint64 must come out as its exact digits, 18446744073709551615, which a double
  // could not hold.
  s.big = std::numeric_limits<std::uint64_t>::max();
  // Infinity and NaN have no JSON form and are written as null, alone or inside a list.
  s.credits = std::numeric_limits<double>::infinity();
  s.last_run = std::nan("");
  s.durations = {1.5, std::nan(""), 2.0};
  s.filter = json(nullptr);  // present but null: same text as absent
  // Raw JSON objects come out with sorted keys at every depth, "a" before "b" and "x" before "y".
  s.properties = json::parse(R"({"b":[],"a":{"y":1,"x":2.5}})");
  s.cells = {{"b", 1}, {"a", json::object()}, {"B", "x"}};
  // An unordered map is written with sorted keys too, so its text does not depend on hash order.
  s.hashed = {{"z", "1"}, {"m", "2"}, {"a", "3"}};
  s.small = -7;
  // The first member written starts the object even though the one declared
  // before it is left out.
  EXPECT_EQ(*to_compact(s),
            R"({"_tag":"sync","exitCode":-5,"big":18446744073709551615,"credits":null,"lastRun":null,)"
            R"("durations":[1.5,null,2.0],"filter":null,"properties":{"a":{"x":2.5,"y":1},"b":[]},)"
            R"("cells":{"B":"x","a":{},"b":1},"hashed":{"a":"3","m":"2","z":"1"},"ids":null,)"
            R"("column":null,"small":-7,"version":"1"})");
  // The first 20 characters are exactly the brace, newline, two-space indent and the tag line, so
  // this checks that _tag leads the pretty object as well.
  EXPECT_EQ(to_pretty(s)->substr(0, 20), "{\n  \"_tag\": \"sync\",\n");

  // Setting skippedFirst moves it in front of the tag, showing that the tag keeps its declared
  // slot rather than always going first.
  s.skipped_first = "here";
  // A present but empty optional list writes [], unlike the absent one, which wrote null.
  s.ids = std::vector<std::string>{};
  // The nested record is indented four spaces and drops its unset sortDirection.
  s.column = IndexColumn{"c", std::nullopt, std::nullopt};
  // One element is enough to make the OmitWhenEmpty field appear.
  s.tags = {"t"};
  std::string pretty = *to_pretty(s);
  EXPECT_NE(pretty.find("{\n  \"skippedFirst\": \"here\",\n  \"_tag\""), std::string::npos);
  EXPECT_NE(pretty.find("\"ids\": [],\n"), std::string::npos);
  EXPECT_NE(pretty.find("\"column\": {\n    \"columnId\": \"c\",\n    \"note\": null\n  },\n"),
            std::string::npos);
  EXPECT_NE(pretty.find("\"tags\": [\n    \"t\"\n  ],\n"), std::string::npos);
}

TEST(RecordWriter, PathThatIsNotUtf8FailsAndYieldsNoText) {
  // A path whose bytes are valid UTF-8 is written unchanged.
  Download ok{"a", std::filesystem::path("/tmp/caf\xc3\xa9.txt")};
  EXPECT_EQ(*to_compact(ok), "{\"name\":\"a\",\"path\":\"/tmp/caf\xc3\xa9.txt\"}");
  // Every writer entry point rejects each of these paths with the same message.
  for (const char* bad : {"/tmp/\xff.txt", "/tmp/\xc3", "/tmp/\xed\xa0\x80", "/tmp/\xc0\xaf"}) {
    Download d{"a", std::filesystem::path(bad)};
    auto pretty = to_pretty(d);
    ASSERT_FALSE(pretty.ok()) << bad;
    EXPECT_EQ(pretty.error().message(), "path contains invalid UTF-8 characters");
    EXPECT_FALSE(to_compact(d).ok());
    EXPECT_FALSE(to_value(d).ok());
    // One bad element fails the whole list, so no partly written list text comes back.
    std::vector<Download> list{ok, d, ok};
    EXPECT_FALSE(to_pretty(list).ok());
  }
  // serialize_error wraps a writer error under a caller message; the result has kind Json and
  // keeps the writer's message as its source.
  auto wrapped = serialize_error("Failed to serialize download result",
                                 to_pretty(Download{"a", "\xff"}).error());
  EXPECT_EQ(wrapped.kind(), CliError::Kind::Json);
  EXPECT_EQ(wrapped.message(), "Failed to serialize download result");
  EXPECT_EQ(wrapped.source()->text(), "path contains invalid UTF-8 characters");
}

TEST(RecordWriter, RecordWithoutFieldsAndTagMembers) {
  // With no members, pretty style writes just {} with no newline.
  EXPECT_EQ(*to_pretty(Nothing{}), "{}");
  EXPECT_EQ(*to_pretty(Detached{}), "{\n  \"status\": \"alreadyDetached\",\n  \"body\": {}\n}");
  EXPECT_EQ(*to_compact(Detached{}), R"({"status":"alreadyDetached","body":{}})");
  // Converting to a JSON value loses declaration order: the object's keys come back sorted, so
  // body comes before status.
  EXPECT_EQ(*to_compact(*to_value(Detached{})), R"({"body":{},"status":"alreadyDetached"})");
}

TEST(RecordWriter, TaggedVariantsWriteTheirTagFirst) {
  Join ravo{"j1", SourceRavo{"t"}};
  // The tag member type is written first inside the nested source object.
  EXPECT_EQ(*to_pretty(ravo),
            "{\n  \"id\": \"j1\",\n  \"source\": {\n    \"type\": \"ravo\",\n    \"tableId\": \"t\"\n  }\n}");
  std::vector<Source> sources{SourceCollection{"c"}, SourceRavo{"t"}};
  // A list of variants writes each element with its own alternative's tag.
  EXPECT_EQ(*to_compact(sources), R"([{"type":"collection","collectionId":"c"},{"type":"ravo","tableId":"t"}])");
  // As with records, the converted value sorts the tag after collectionId.
  EXPECT_EQ(*to_compact(*to_value(sources[0])), R"({"collectionId":"c","type":"collection"})");
}

TEST(RecordListWriter, PrettyAndCompactLists) {
  std::vector<IndexColumn> none;
  // An empty list is [] in both styles.
  EXPECT_EQ(*to_pretty(none), "[]");
  EXPECT_EQ(*to_compact(none), "[]");
  std::vector<IndexColumn> one{{"c", SortDirection::Asc, std::nullopt}};
  // Each list element is indented one level deeper than its bracket.
  EXPECT_EQ(*to_pretty(one),
            "[\n  {\n    \"columnId\": \"c\",\n    \"sortDirection\": \"asc\",\n    \"note\": null\n  }\n]");
  std::vector<IndexColumn> two{{"a", std::nullopt, std::nullopt}, {"b", std::nullopt, "x"}};
  EXPECT_EQ(*to_compact(two), R"([{"columnId":"a","note":null},{"columnId":"b","note":"x"}])");
}

TEST(RecordWriter, MembersIntoAnObjectTheCallerOpened) {
  std::string out;
  brv::json::TextWriter w(out, brv::json::Style::Pretty);
  w.begin_object();
  w.key("key");
  w.string("k");
  // record_desc receives a null pointer of IndexColumn type, which only selects that record's
  // descriptor. The temporary from sample_index() lives until the end of this full expression, so
  // the member pointer stays valid for the call. write_members adds the members after the caller's
  // key, with the separating comma and the caller's indentation, and leaves the object open.
  ASSERT_TRUE(write_members(w, record_desc(static_cast<const IndexColumn*>(nullptr)),
                            &sample_index().columns[0]).ok());
  // The caller closes the object it opened.
  w.end_object();
  EXPECT_EQ(out, "{\n  \"key\": \"k\",\n  \"columnId\": \"c1\",\n  \"sortDirection\": \"desc\",\n"
                 "  \"note\": null\n}");
}

TEST(RecordWriter, StreamGetsTheSameTextAsTheBuffer) {
  testing::TempDir dir;
  std::FILE* f = std::fopen((dir / "out.json").c_str(), "w");
  ASSERT_NE(f, nullptr);
  // write_pretty_to writes the same pretty text straight to the stream.
  ASSERT_TRUE(write_pretty_to(f, sample_index()).ok());
  // Closing flushes the stream before the file is read back.
  std::fclose(f);
  EXPECT_EQ(testing::read_file(dir / "out.json"), *to_pretty(sample_index()));
}

TEST(RecordValue, ConvertedRecordsSortMembersAndNullAbsentOptionals) {
  Task task;
  task.key = "t";
  task.state = json::parse(R"({"cursor":{"page":2}})");
  task.stats.recent = {1.0, std::nan(""), 2.5};
  // to_value builds a JSON value whose keys are sorted by JSON name; optionals without
  // OmitWhenAbsent become null, and NaN inside the list becomes null while 1.0 keeps its decimal
  // point.
  json v = *to_value(task);
  EXPECT_EQ(*to_compact(v),
            R"({"initializedAt":null,"key":"t","state":{"cursor":{"page":2}},)"
            R"("stats":{"failingSince":null,"lastFailureErrorMessage":null,)"
            R"("recentRunDurationsMs":[1.0,null,2.5],"totalUpsertsProcessed":0}})");
  // The value is an independent copy.
  task.state["cursor"]["page"] = 3;
  EXPECT_EQ(v["state"]["cursor"]["page"], 2);
}

TEST(RecordValue, OmittedWhenAbsentMemberIsLeftOut) {
  Binding b{"k", "ds", std::nullopt};
  // OmitWhenAbsent drops the member from converted values too.
  EXPECT_EQ(*to_compact(*to_value(b)), R"({"data_source_id":"ds","key":"k"})");
  b.property_ids_by_key = std::map<std::string, std::string>{{"p", "1"}};
  EXPECT_EQ(*to_compact(*to_value(b)), R"({"data_source_id":"ds","key":"k","property_ids_by_key":{"p":"1"}})");
  std::vector<Binding> list{b};
  // A list of records converts to an array with one element per record.
  EXPECT_EQ(to_value(list)->size(), 1u);
}

TEST(RecordValue, ListsAndMaps) {
  EXPECT_EQ(*to_compact(*to_value(std::vector<double>{})), "[]");
  EXPECT_EQ(*to_compact(*to_value(std::map<std::string, std::uint64_t>{})), "{}");
  EXPECT_EQ(*to_compact(*to_value(std::map<std::string, std::uint64_t>{{"b", 2}, {"a", 1}})),
            R"({"a":1,"b":2})");
  // Infinity becomes null inside converted lists, as it does in written text.
  EXPECT_EQ(*to_compact(*to_value(std::vector<double>{std::numeric_limits<double>::infinity(), 1.0})),
            "[null,1.0]");
  json object = json::object();
  // insert_field with an absent optional stores null under n.
  ASSERT_TRUE(insert_field(object, "n", std::optional<std::string>{}).ok());
  // Inserting the same key again replaces its value, so only n:3 remains.
  ASSERT_TRUE(insert_field(object, "n", std::uint64_t{3}).ok());
  EXPECT_EQ(*to_compact(object), R"({"n":3})");
  // A failed conversion leaves the object without the key, not with a partial or null entry.
  EXPECT_FALSE(insert_field(object, "d", Download{"a", "\xff"}).ok());
  EXPECT_FALSE(object.contains("d"));
}

TEST(RecordWriter, StringMapsAndListsOfPlainValues) {
  EXPECT_EQ(*to_pretty(std::map<std::string, std::string>{}), "{}");
  EXPECT_EQ(*to_pretty(std::unordered_map<std::string, std::string>{{"w", "tok"}}), "{\n  \"w\": \"tok\"\n}");
  EXPECT_EQ(*to_compact(std::vector<std::string>{"a", "b"}), R"(["a","b"])");
  EXPECT_EQ(*to_pretty(std::vector<json>{json(1), json::object()}), "[\n  1,\n  {}\n]");
  // Outer keys come out sorted, dev before prod whatever the hash order, and the empty inner map
  // is written as {}.
  std::unordered_map<std::string, std::unordered_map<std::string, IndexColumn>> nested{
      {"prod", {{"w1", IndexColumn{"c", std::nullopt, std::nullopt}}}}, {"dev", {}}};
  EXPECT_EQ(*to_pretty(nested),
            "{\n  \"dev\": {},\n  \"prod\": {\n    \"w1\": {\n      \"columnId\": \"c\",\n"
            "      \"note\": null\n    }\n  }\n}");
}

}  // namespace
}  // namespace brv::records::writer_test
