// The saved-state store: names and paths, the file format read and written,
// loading with the legacy migration, the workspace check and anchoring.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/brivel_as_code/resource_pointers.h"
#include "commands/brivel_as_code/saved_state.h"
#include "commands/brivel_as_code/state_store.h"
#include "config/env.h"
#include "support/temp_dir.h"

namespace brv::commands::brivel_as_code::state_store_test {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using brv::testing::read_file;
using brv::testing::write_file;
using nlohmann::json;

// The invalid IDs fail even though the environment has no home to resolve, which shows they are
// checked first. With BRIVEL_HOME set, the path is home/brivel-as-code/environment/id/name.json. A
// colon in the ID is allowed, the name '.' gives the file '..json', and no directory is created.
TEST(AsCodeStatePaths, WorkspaceIdsAreCheckedBeforeTheConfigDirectory) {
  config::MapEnv no_home;  // no BRIVEL_HOME, no HOME: config_dir would fail
  for (std::string id : {"", ".", "..", "a/b", "a\\b", "/"}) {
    auto path = state_file_path(no_home, config::Environment::Prod, id, "default");
    ASSERT_FALSE(path) << id;
    EXPECT_EQ(path.error().message(), "Invalid workspace ID '" + id + "'.");
    EXPECT_EQ(path.error().hint(), "Workspace IDs may not contain path separators.");
  }
  TempDir home;
  config::MapEnv env{{"BRIVEL_HOME", home.path().string()}};
  auto colon = state_file_path(env, config::Environment::Dev, "a:b", ".");
  ASSERT_TRUE(colon) << colon.error().message();
  EXPECT_EQ(*colon, home.path() / "brivel-as-code/dev/a:b/..json");
  EXPECT_FALSE(fs::exists(home.path() / "brivel-as-code"));
}

// Only ASCII letters, digits, '.', '_' and '-' pass, so '.' and '..' are accepted. An empty name,
// a space, an accented letter in UTF-8 and a slash are refused.
TEST(AsCodeStatePaths, StateNameRule) {
  for (std::string ok : {".", "..", "-", "default", "A.b_c-9"}) EXPECT_TRUE(validate_state_name(ok)) << ok;
  for (std::string bad : {"", "a b", "caf\xC3\xA9", "a/b"}) {
    auto status = validate_state_name(bad);
    ASSERT_FALSE(status) << bad;
    EXPECT_EQ(status.error().message(), "Invalid state name '" + bad + "'.");
    EXPECT_EQ(status.error().hint(), "State names may only contain letters, digits, '.', '_', and '-'.");
  }
}

// Every file the fixture loads sits at ws1/default.json in its own temporary directory, so each
// put overwrites the one before.
class AsCodeStateFileTest : public ::testing::Test {
protected:
  fs::path put(const std::string& text) {
    fs::path path = dir_.path() / "ws1" / "default.json";
    write_file(path, text);
    return path;
  }
  // load_state_file returns an expected holding an optional, and both must be set here. On
  // failure, a default SavedState is returned so the calling test carries on and reports its own
  // mismatch.
  SavedState load_ok(const std::string& text) {
    auto loaded = load_state_file(put(text));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message());
    EXPECT_TRUE(loaded && *loaded);
    return loaded && *loaded ? **loaded : SavedState{};
  }
  // Writes two directory levels that do not exist yet, so the write must create the parents. The
  // bytes come back for exact comparison.
  std::string round_trip(const std::string& text) {
    SavedState state = load_ok(text);
    fs::path out = dir_.path() / "out" / "nested" / "s.json";
    auto status = write_state_file(out, state);
    EXPECT_TRUE(status);
    return read_file(out);
  }

  TempDir dir_;
};

// An empty object writes only the pointer map, with no final newline. A null meta loads as no
// meta, and a missing file loads successfully as no state at all.
TEST_F(AsCodeStateFileTest, EmptyObjectIsWrittenBackAsThreeLines) {
  EXPECT_EQ(round_trip("{}"), "{\n  \"resourceIdToResourcePointers\": {}\n}");
  EXPECT_FALSE(load_ok("{\"meta\": null}").meta);
  EXPECT_FALSE(load_state_file(dir_.path() / "absent.json").value());
}

// The pointer map is written first and meta second. Pointer keys come out in byte order (B, a, b),
// values are kept even when they are not objects, and members inside a pointer are sorted. Unknown
// top-level and meta members and the null lastScript are dropped, and createdRecordCounts is
// filled in as an empty object. The legacy map disappears because its only ID already has a
// pointer.
TEST_F(AsCodeStateFileTest, WrittenFormKeepsByteOrderDropsUnknownsAndLegacyMaps) {
  std::string text = R"({"zzz": 1, "meta": {"lastAppliedAtMs": 5, "workspaceId": "ws1", "lastScript": null, "x": [1]},
    "resourceIdToResourcePointers": {"b": {"type": "page", "id": "p", "spaceId": "ws1"}, "a": "odd", "B": 1},
    "resourceIdToPointerMappings": {"a": {"table": "block", "id": "x", "spaceId": "y"}}})";
  EXPECT_EQ(round_trip(text),
            "{\n"
            "  \"resourceIdToResourcePointers\": {\n"
            "    \"B\": 1,\n"
            "    \"a\": \"odd\",\n"
            "    \"b\": {\n"
            "      \"id\": \"p\",\n"
            "      \"spaceId\": \"ws1\",\n"
            "      \"type\": \"page\"\n"
            "    }\n"
            "  },\n"
            "  \"meta\": {\n"
            "    \"workspaceId\": \"ws1\",\n"
            "    \"lastAppliedAtMs\": 5,\n"
            "    \"createdRecordCounts\": {}\n"
            "  }\n"
            "}");
}

// Every case fails as a Json error with the same message. meta needs workspaceId as a string and
// lastAppliedAtMs as a non-negative integer. createdRecordCounts, if present, must be an object of
// non-negative counts, and the three top-level maps must be objects. A repeated top-level or meta
// member is refused, and so is text after the object.
TEST_F(AsCodeStateFileTest, StrictReadingRules) {
  const char* bad[] = {
      R"({"meta": {"workspaceId": "w"}})",
      R"({"meta": {"lastAppliedAtMs": 1}})",
      R"({"meta": {"workspaceId": "w", "lastAppliedAtMs": -1}})",
      R"({"meta": {"workspaceId": "w", "lastAppliedAtMs": 1.5}})",
      R"({"meta": {"workspaceId": 7, "lastAppliedAtMs": 1}})",
      R"({"meta": {"workspaceId": "w", "lastAppliedAtMs": 1, "createdRecordCounts": null}})",
      R"({"meta": {"workspaceId": "w", "lastAppliedAtMs": 1, "createdRecordCounts": {"page": -2}}})",
      R"({"resourceIdToResourcePointers": null})",
      R"({"resourceIdToPointerMappings": []})",
      R"({"resourceIdToPropertyIdMappings": null})",
      R"({"resourceIdToResourcePointers": {}, "resourceIdToResourcePointers": {}})",
      R"({"meta": {"workspaceId": "w", "workspaceId": "w", "lastAppliedAtMs": 1}})",
      R"({} x)",
  };
  for (const char* text : bad) {
    fs::path path = put(text);
    auto loaded = load_state_file(path);
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error().kind(), CliError::Kind::Json) << text;
    EXPECT_EQ(loaded.error().message(), "Failed to parse state file " + path.string());
  }
  // A repeated key inside the pointer map is not refused, and the later value is kept.
  SavedState repeated = load_ok(R"({"resourceIdToResourcePointers": {"a": 1, "a": 2}})");
  EXPECT_EQ(repeated.resource_id_to_resource_pointers.at("a"), json(2));
}

// Bytes that are not valid UTF-8 give an Io error reported as a failed read, not as a parse
// failure.
TEST_F(AsCodeStateFileTest, TextThatIsNotUtf8IsAReadError) {
  fs::path path = put("{\"meta\": \"\xFF\"}");
  auto loaded = load_state_file(path);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(loaded.error().message(), "Failed to read state file " + path.string());
}

// Rows are run by LegacyMigration, and successful ones are compared against the whole migrated
// pointer map.
struct MigrationCase {
  const char* name;
  const char* file;
  const char* pointers;  // expected pointer map, or null when the load fails
  const char* detail;    // the migration detail on failure
  const char* hint;
};

// Every failure about a single legacy pointer carries this hint.
constexpr const char* kPointerHint = "Update the state file with a valid pointer, or start a new named state.";
// Property mappings become collection_property pointers. Their spaceId is bound in this order: the
// meta's workspaceId, then the id of the only space pointer with a string id, then the one
// distinct spaceId among pointers that are not collection_property. Pointers converted from legacy
// mappings count, and a numeric id is skipped. Two spaceIds, none, or a non-string mapping fail
// with this hint.
constexpr const char* kPropertyHint =
    "Apply from a state produced by a prior successful run, or start a new named state.";

// An existing pointer wins over a legacy one for the same ID. An ID in both legacy maps is an
// error only when no pointer exists, and it is reported for the byte-smallest such ID (b before
// z). A legacy pointer must be an object with a non-empty table, a string id and a string spaceId.
// table then replaces any type, and the other members stay.
const MigrationCase kMigrationCases[] = {
    {"existing pointer wins over legacy",
     R"({"resourceIdToResourcePointers": {"r1": {"type": "page"}},
         "resourceIdToPointerMappings": {"r1": {"table": "block", "id": "x", "spaceId": "w"}}})",
     R"({"r1": {"type": "page"}})", nullptr, nullptr},
    {"in both legacy maps and pointers loads",
     R"({"resourceIdToResourcePointers": {"r1": 1},
         "resourceIdToPointerMappings": {"r1": 2}, "resourceIdToPropertyIdMappings": {"r1": 3}})",
     R"({"r1": 1})", nullptr, nullptr},
    {"in both legacy maps fails with the smallest",
     R"({"resourceIdToPointerMappings": {"z": {}, "b": {}}, "resourceIdToPropertyIdMappings": {"z": "p", "b": "q"}})",
     nullptr, "resourceId 'b' appears in both legacy mapping fields.",
     "Remove one duplicate mapping, then run the command again."},
    {"legacy pointer not an object", R"({"resourceIdToPointerMappings": {"r": "x"}})", nullptr,
     "legacy pointer for resourceId 'r' is not an object.", kPointerHint},
    {"legacy pointer with empty table", R"({"resourceIdToPointerMappings": {"r": {"table": "", "id": "i", "spaceId": "s"}}})",
     nullptr, "legacy pointer for resourceId 'r' has no table type.", kPointerHint},
    {"legacy pointer without string id", R"({"resourceIdToPointerMappings": {"r": {"table": "t", "id": 1}}})", nullptr,
     "legacy pointer for resourceId 'r' has no string id.", kPointerHint},
    {"legacy pointer without spaceId", R"({"resourceIdToPointerMappings": {"r": {"table": "t", "id": "i"}}})", nullptr,
     "legacy pointer for resourceId 'r' has no string spaceId.", kPointerHint},
    {"table replaces type, other members stay",
     R"({"resourceIdToPointerMappings": {"r": {"table": "block", "type": "old", "id": "i", "spaceId": "s", "x": 1}}})",
     R"({"r": {"id": "i", "spaceId": "s", "type": "block", "x": 1}})", nullptr, nullptr},
    {"properties bound to the meta",
     R"({"meta": {"workspaceId": "M", "lastAppliedAtMs": 1}, "resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToResourcePointers": {"s": {"type": "space", "id": "W"}}})",
     R"({"p": {"id": "prop", "spaceId": "M", "type": "collection_property"}, "s": {"type": "space", "id": "W"}})",
     nullptr, nullptr},
    {"properties bound to the only space pointer",
     R"({"resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToResourcePointers": {"a": {"type": "space", "id": 5, "spaceId": "X"}, "s": {"type": "space", "id": "W"},
                                          "t": {"type": "page", "spaceId": "Q"}}})",
     R"({"a": {"type": "space", "id": 5, "spaceId": "X"}, "p": {"id": "prop", "spaceId": "W", "type": "collection_property"},
         "s": {"type": "space", "id": "W"}, "t": {"type": "page", "spaceId": "Q"}})",
     nullptr, nullptr},
    {"space pointer found among converted legacy pointers",
     R"({"resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToPointerMappings": {"s": {"table": "space", "id": "L", "spaceId": "L2"}}})",
     R"({"p": {"id": "prop", "spaceId": "L", "type": "collection_property"}, "s": {"id": "L", "spaceId": "L2", "type": "space"}})",
     nullptr, nullptr},
    {"properties bound to the one distinct spaceId",
     R"({"resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToResourcePointers": {"a": {"spaceId": "W"}, "b": {"type": "page", "spaceId": "W"},
                                          "c": {"type": "collection_property", "spaceId": "Z"}}})",
     R"({"a": {"spaceId": "W"}, "b": {"type": "page", "spaceId": "W"},
         "c": {"type": "collection_property", "spaceId": "Z"}, "p": {"id": "prop", "spaceId": "W", "type": "collection_property"}})",
     nullptr, nullptr},
    {"two spaceIds give no binding",
     R"({"resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToResourcePointers": {"a": {"type": "page", "spaceId": "W1"}, "b": {"type": "page", "spaceId": "W2"}}})",
     nullptr, "legacy property mappings cannot be migrated because the state has no workspace binding.", kPropertyHint},
    {"only property pointers give no binding",
     R"({"resourceIdToPropertyIdMappings": {"p": "prop"},
         "resourceIdToResourcePointers": {"a": {"type": "collection_property", "spaceId": "W"}}})",
     nullptr, "legacy property mappings cannot be migrated because the state has no workspace binding.", kPropertyHint},
    {"property mapping not a string",
     R"({"meta": {"workspaceId": "M", "lastAppliedAtMs": 1}, "resourceIdToPropertyIdMappings": {"p": 3}})", nullptr,
     "legacy property mapping for resourceId 'p' is not a string.", kPropertyHint},
};

// Failed migrations are User errors whose message joins the fixed prefix, the file path and the
// row's detail.
TEST_F(AsCodeStateFileTest, LegacyMigration) {
  for (const auto& c : kMigrationCases) {
    SCOPED_TRACE(c.name);
    fs::path path = put(c.file);
    auto loaded = load_state_file(path);
    if (c.pointers != nullptr) {
      ASSERT_TRUE(loaded) << loaded.error().message();
      ASSERT_TRUE(*loaded);
      json pointers = json::object();
      for (const auto& [id, pointer] : (*loaded)->resource_id_to_resource_pointers) pointers[id] = pointer;
      EXPECT_EQ(pointers, json::parse(c.pointers));
      continue;
    }
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind(), CliError::Kind::User);
    EXPECT_EQ(loaded.error().message(), "Failed to migrate state file " + path.string() + ": " + c.detail);
    EXPECT_EQ(loaded.error().hint(), c.hint);
  }
}

// Builds a SavedState whose pointer map is the JSON object's members. A workspace adds a meta with
// lastAppliedAtMs 1, no script and no record counts.
SavedState state_of(const char* pointers, std::optional<std::string> meta_workspace = std::nullopt) {
  SavedState state;
  json parsed = json::parse(pointers);
  for (auto it = parsed.begin(); it != parsed.end(); ++it) state.resource_id_to_resource_pointers[it.key()] = *it;
  if (meta_workspace) state.meta = StateMeta{*meta_workspace, 1, std::nullopt, {}};
  return state;
}

// A differing meta workspace fails with its own hint. For space pointers the id is compared before
// the spaceId, so id B with spaceId C reports C, while id D reports D. Pointers of other types, a
// space pointer with a non-string id and an empty state all pass.
TEST(AsCodeStateWorkspace, CheckNamesTheDifferingValue) {
  const char* kSpaceHint =
      "Pass a state that matches the workspace (e.g. a different --name/--state), or log in to the matching workspace.";
  auto other = check_state_workspace(state_of("{}", "A"), "B");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(),
            "The state file was written for workspace 'A', but the current workspace is 'B'.");
  EXPECT_EQ(other.error().hint(), "Pass a state file for this workspace, or log in to the matching workspace.");

  auto space_id = check_state_workspace(state_of(R"({"s": {"type": "space", "id": "B", "spaceId": "C"}})"), "B");
  ASSERT_FALSE(space_id);
  EXPECT_EQ(space_id.error().message(),
            "The state file maps resourceId 's' to workspace 'C', but the current workspace is 'B'.");
  EXPECT_EQ(space_id.error().hint(), kSpaceHint);

  auto id = check_state_workspace(state_of(R"({"s": {"type": "space", "id": "D", "spaceId": "C"}})"), "B");
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message(),
            "The state file maps resourceId 's' to workspace 'D', but the current workspace is 'B'.");

  EXPECT_TRUE(check_state_workspace(state_of(R"({"p": {"type": "page", "spaceId": "X"}, "s": {"type": "space", "id": 4}})"), "B"));
  EXPECT_TRUE(check_state_workspace(state_of("{}"), "B"));
}

// Rows are run through anchor_workspace with the current workspace ws1.
struct AnchorCase {
  const char* name;
  const char* intents;
  const char* state;        // pointer map of the loaded state, or null for none
  const char* anchored;     // expected pointer map, or null on failure
  const char* message;
  const char* hint;         // null: none
};

// Anchors are sought in order: first declared space resourceIds, where repeats count once and two
// distinct ones fail. Next come teamspace parents, where exactly one distinct parent is needed,
// and then undeclared parents of pages and databases. A parent counts only with type resourceId, a
// non-empty id, and an id declared nowhere, data source IDs included. Views' parents are ignored,
// and several undeclared parents are listed in byte order. The anchor becomes a ws1 space pointer
// beside existing pointers, unless the state already maps it.
const AnchorCase kAnchorCases[] = {
    {"declared space beats teamspace parents",
     R"([{"type": "space", "resourceId": "S"}, {"type": "space", "resourceId": "S"},
         {"type": "teamspace", "resourceId": "t1", "parent": {"type": "resourceId", "resourceId": "P1"}},
         {"type": "teamspace", "resourceId": "t2", "parent": {"type": "resourceId", "resourceId": "P2"}}])",
     nullptr, R"({"S": {"id": "ws1", "spaceId": "ws1", "type": "space"}})", nullptr, nullptr},
    {"two declared spaces",
     R"([{"type": "space", "resourceId": "S1"}, {"type": "space", "resourceId": "S2"}])", nullptr, nullptr,
     "The script declares multiple spaces. Keep one workspace anchor in the script.", nullptr},
    {"one teamspace parent", R"([{"type": "teamspace", "resourceId": "t", "parent": {"type": "resourceId", "resourceId": "P"}},
        {"type": "page", "resourceId": "x", "parent": {"type": "resourceId", "resourceId": "Q"}}])",
     "{}", R"({"P": {"id": "ws1", "spaceId": "ws1", "type": "space"}})", nullptr, nullptr},
    {"two teamspace parents",
     R"([{"type": "teamspace", "parent": {"type": "resourceId", "resourceId": "P1"}},
         {"type": "teamspace", "parent": {"type": "resourceId", "resourceId": "P2"}}])",
     nullptr, nullptr,
     "The script declares teamspaces with multiple parent resourceIds. Keep one workspace anchor in the script.", nullptr},
    {"undeclared parents listed in byte order",
     R"([{"type": "page", "resourceId": "a", "parent": {"type": "resourceId", "resourceId": "z"}},
         {"type": "database", "resourceId": "b", "parent": {"type": "resourceId", "resourceId": "Y"}},
         {"type": "page", "resourceId": "c", "parent": {"type": "resourceId", "resourceId": "z"}}])",
     nullptr, nullptr, "Cannot determine the workspace: exported pages and databases have multiple undeclared parents: Y, z.",
     "Use one shared workspace parent resourceId. Include any other parent pages or data sources in the export."},
    {"declared parents, other parent types and empty ids do not count",
     R"([{"type": "database", "resourceId": "db", "dataSources": [{"resourceId": "ds"}]},
         {"type": "page", "resourceId": "a", "parent": {"type": "resourceId", "resourceId": "db"}},
         {"type": "page", "resourceId": "b", "parent": {"type": "resourceId", "resourceId": "ds"}},
         {"type": "page", "resourceId": "c", "parent": {"type": "pageId", "resourceId": "X"}},
         {"type": "page", "resourceId": "d", "parent": {"type": "resourceId", "resourceId": ""}},
         {"type": "view", "resourceId": "e", "parent": {"type": "resourceId", "resourceId": "V"}}])",
     nullptr, nullptr, "No workspace anchor found in the intents.",
     "Declare a workspace (e.g. brivel.space({...})), or use one shared undeclared parent resourceId for exported "
     "pages and databases."},
    {"one undeclared parent", R"([{"type": "page", "resourceId": "a", "parent": {"type": "resourceId", "resourceId": "R"}}])",
     R"({"x": 1})", R"({"R": {"id": "ws1", "spaceId": "ws1", "type": "space"}, "x": 1})", nullptr, nullptr},
    {"an anchor the state maps keeps its pointer", R"([{"type": "space", "resourceId": "S"}])",
     R"({"S": {"type": "page", "id": "old"}})", R"({"S": {"type": "page", "id": "old"}})", nullptr, nullptr},
    {"the state is checked first", R"([{"type": "space", "resourceId": "S"}])",
     R"({"S": {"type": "space", "id": "other"}})", nullptr,
     "The state file maps resourceId 'S' to workspace 'other', but the current workspace is 'ws1'.",
     "Pass a state that matches the workspace (e.g. a different --name/--state), or log in to the matching workspace."},
};

// A row without a state passes an empty optional, and a null hint means the error must have none.
// The last row shows the state is checked against ws1 before anything is anchored.
TEST(AsCodeStateWorkspace, AnchorTable) {
  for (const auto& c : kAnchorCases) {
    SCOPED_TRACE(c.name);
    std::optional<SavedState> state;
    if (c.state != nullptr) state = state_of(c.state);
    auto anchored = anchor_workspace(state, "ws1", json::parse(c.intents));
    if (c.anchored != nullptr) {
      ASSERT_TRUE(anchored) << anchored.error().message();
      EXPECT_EQ(*anchored, state_of(c.anchored));
      continue;
    }
    ASSERT_FALSE(anchored);
    EXPECT_EQ(anchored.error().kind(), CliError::Kind::User);
    EXPECT_EQ(anchored.error().message(), c.message);
    if (c.hint == nullptr) {
      EXPECT_FALSE(anchored.error().hint());
    } else {
      EXPECT_EQ(anchored.error().hint(), c.hint);
    }
  }
}

// build_next_state keeps earlier pointers, lets new ones override them (A becomes 10) and adds the
// rest. The given meta replaces the earlier one whole, so the earlier page count of 9 is gone.
TEST(AsCodeStateHelpers, NextStateAndSummaries) {
  SavedState earlier = state_of(R"({"A": 1, "C": 3})", "old");
  earlier.meta->created_record_counts = {{"page", 9}};
  StateMeta meta{"ws1", 7, "/x", {{"database", 1}, {"page", 2}}};
  SavedState next = build_next_state(earlier, state_of(R"({"A": 10, "B": 2})").resource_id_to_resource_pointers, meta);
  EXPECT_EQ(next.resource_id_to_resource_pointers, state_of(R"({"A": 10, "B": 2, "C": 3})").resource_id_to_resource_pointers);
  EXPECT_EQ(next.meta, meta);

  // Counts print as number then type, comma-joined in key order and never pluralised. An empty map
  // has its own wording.
  EXPECT_EQ(created_records_summary({}), "no new records");
  EXPECT_EQ(created_records_summary(meta.created_record_counts), "1 database, 2 page");
  EXPECT_EQ(json::parse(state_summary_value(next, meta.created_record_counts, "/s.json").dump()),
            json::parse(R"({"createdRecordCounts": {"database": 1, "page": 2},
                            "resourceIdToResourcePointers": {"A": 10, "B": 2, "C": 3}, "stateFile": "/s.json"})"));

  // A named workspace shows at most the first eight characters of the ID, followed by an ellipsis
  // even when the ID is shorter. Characters rather than bytes are counted, as the accented first
  // letter shows. Without a name, the full ID is returned.
  EXPECT_EQ(short_workspace_label(std::string("Acme"), "ws1a"), "Acme (ws1a\u2026)");
  EXPECT_EQ(short_workspace_label(std::string("Acme"), "\u00e9bcdefghij"), "Acme (\u00e9bcdefgh\u2026)");
  EXPECT_EQ(short_workspace_label(std::nullopt, "ws1abcdefgh"), "ws1abcdefgh");

  // An existing script path is shown in canonical form, with the dot segment resolved. A path that
  // does not exist is returned unchanged.
  TempDir dir;
  write_file(dir.path() / "script.json", "[]");
  EXPECT_EQ(script_display_path(dir.path() / "." / "script.json"), fs::canonical(dir.path() / "script.json").string());
  EXPECT_EQ(script_display_path("no/such/./file"), "no/such/./file");
}

}  // namespace
}  // namespace brv::commands::brivel_as_code::state_store_test
