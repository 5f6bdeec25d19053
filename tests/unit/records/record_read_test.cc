// One table of reading cases: a target type, the input kind (raw bytes, known
// UTF-8 text, or an already parsed value), the input, and either the record
// read (shown as JSON) or the exact error text with its position.

#include "records/record_reader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "records/completion_payload.h"
#include "records/field_table.h"
#include "records/ravo_enums.h"
#include "records/record_writer.h"
#include "records/shared_enums.h"
#include "records/tagged_responses.h"

namespace brv::records {
namespace {

// ---- Records declared for the table ---------------------------------------------

struct Project {
  std::optional<std::string> workspaceId;
  // An enumeration whose wire spellings, per the table, are `local`, `dev`, `stg` and `prod`.
  // Matching is case-sensitive, so "Prod" is an unknown variant.
  std::optional<Environment> environment;
  // Read::Default lets the member be absent and keep V1, which shows as "1". A present value must
  // be the string form: the table rejects "2", the number 1 and null.
  WorkersConfigVersion version = WorkersConfigVersion::V1;
};
BRV_DECLARE_RECORD(Project);
// The keys given here are the JSON member names that reading matches and that show() prints. That
// is why expected outputs use "workspaceId" and not the C++ member names.
BRV_DEFINE_RECORD(Project,
    field<&Self::workspaceId>("workspaceId", alias("spaceId")),
    field<&Self::environment>("environment"),
    field<&Self::version>("version", Read::Default));

struct Database {
  // The initializer does not make the field optional: without Read::Default, a body lacking "type"
  // fails with "missing field `type`". The enum accepts either a string or a one-key map whose
  // value is null, such as {"managed":null}.
  DatabaseType type = DatabaseType::Managed;
};
BRV_DECLARE_RECORD(Database);
// Database has a single required enumeration field. The table uses it to exercise the string and
// map spellings of an enum member.
BRV_DEFINE_RECORD(Database, field<&Self::type>("type"));

struct Pending {
  // Takes the full u64 range, so 18446744073709551615 reads exactly. The table rejects strings,
  // negatives and any floating-point text, even 1e3, which is integral. One past the maximum is
  // reported as a floating point value.
  std::uint64_t issued_at = 0;
};
BRV_DECLARE_RECORD(Pending);
BRV_DEFINE_RECORD(Pending, field<&Self::issued_at>("issuedAt"));

struct Numbers {
  // Signed 64-bit: 9223372036854775807 reads, and one more is an invalid value for i64.
  std::optional<std::int64_t> i;
  // A double that also takes integer text: {"f":3} reads and shows as 3.0.
  std::optional<double> f;
  std::optional<bool> b;
  // Integers in the list widen to double and show as 1.0. Trailing commas, missing separators and
  // an object in place of the list are errors.
  std::optional<std::vector<double>> floats;
  // A free-form value keeps nulls and, on duplicate keys, the later entry. Nesting stops at 126
  // levels: 127 brackets give "recursion limit exceeded", whereas the same depth under an unknown
  // member of Project is simply skipped.
  std::optional<nlohmann::json> any;
};
BRV_DECLARE_RECORD(Numbers);
BRV_DEFINE_RECORD(Numbers,
    field<&Self::i>("i"),
    field<&Self::f>("f"),
    field<&Self::b>("b"),
    field<&Self::floats>("floats"),
    field<&Self::any>("any"));

struct ColumnConfig {
  std::optional<EntityType> entity_type;
  // A required string: no optional wrapper and no Read::Default.
  std::string id;
};
BRV_DECLARE_RECORD(ColumnConfig);
// The strict form rejects unknown members, naming the allowed keys in the message. The other
// records here skip unknown members instead.
BRV_DEFINE_STRICT_RECORD(ColumnConfig,
    field<&Self::entity_type>("entity_type"),
    field<&Self::id>("id"));

struct RawState {
  // Map of free-form values. As with Numbers::any, a repeated key keeps its later value, and a
  // JSON array in place of the map is rejected.
  std::map<std::string, nlohmann::json> records;
};
BRV_DECLARE_RECORD(RawState);
BRV_DEFINE_RECORD(RawState, field<&Self::records>("records"));

struct Column {
  // Read from parsed values in the table. It accepts a string or a map with exactly one key whose
  // value is null. A number, a two-key map or a non-null map value are each rejected with their
  // own message.
  ColumnType type = ColumnType::Text;
  // Optional; null leaves it empty, and the only spellings are `asc` and `desc`, matched
  // case-sensitively.
  std::optional<SortDirection> sort_direction;
};
BRV_DECLARE_RECORD(Column);
BRV_DEFINE_RECORD(Column,
    field<&Self::type>("type"),
    field<&Self::sort_direction>("sortDirection"));

struct SavedViewJoin {
  std::string id;
  // A tagged member. When its body fails, the error carries the position where the enclosing
  // SavedViewJoin stopped, not a position inside the source object.
  SavedJoinSource source;
};
BRV_DECLARE_RECORD(SavedViewJoin);
BRV_DEFINE_RECORD(SavedViewJoin,
    field<&Self::id>("id"),
    field<&Self::source>("source"));

// A stream line: three variants of one field each.
struct LogEvent {
  std::string message;
  // Unsigned, so inside a tagged body -1 and 1.0 are both rejected.
  std::uint64_t at = 0;
};
BRV_DECLARE_RECORD(LogEvent);
BRV_DEFINE_RECORD(LogEvent, field<&Self::message>("message"), field<&Self::at>("at"));
struct LineLog {
  // The variant's only data member. The tag below is declared in the record itself, with key
  // "_tag" and value "log".
  LogEvent event;
};
BRV_DECLARE_RECORD(LineLog);
// tag() marks a field that show_record() skips. The Tagged branch of show() writes the tag back,
// so output holds it exactly once.
BRV_DEFINE_RECORD(LineLog, tag("_tag", "log"), field<&Self::event>("event"));
struct LineResult {
  // Free-form result: duplicate keys keep the later value, as in the table's result case.
  nlohmann::json result;
};
BRV_DECLARE_RECORD(LineResult);
// The "result" variant, declared with the same tag key as LineLog.
BRV_DEFINE_RECORD(LineResult, tag("_tag", "result"), field<&Self::result>("result"));
struct LineError {
  std::string error;
};
BRV_DECLARE_RECORD(LineError);
// The "error" variant, declared with the same tag key as LineLog.
BRV_DEFINE_RECORD(LineError, tag("_tag", "error"), field<&Self::error>("error"));
using ExecStreamLine = std::variant<LineLog, LineResult, LineError>;
BRV_DECLARE_TAGGED(ExecStreamLine);
// Each entry gives the wire tag, the variant name used in messages (for example
// "ExecStreamLine::Log"), and the record read for it. Tags match case-sensitively, so "Log" is
// unknown. A two-element array form takes the tag first, then the body.
BRV_DEFINE_TAGGED(ExecStreamLine, "ExecStreamLine", "_tag",
    {"log", "Log", &detail::record_of<LineLog>},
    {"result", "Result", &detail::record_of<LineResult>},
    {"error", "Error", &detail::record_of<LineError>});

// Records read from parsed values.
struct TriggerResult {
  std::string status;
  // Both fields are required. In the array form, values bind in declared order: ["ok","r1"] gives
  // status "ok" and runId "r1".
  std::string run_id;
};
BRV_DECLARE_RECORD(TriggerResult);
BRV_DEFINE_RECORD(TriggerResult, field<&Self::status>("status"), field<&Self::run_id>("runId"));

struct PathPart {
  std::optional<std::string> key;
  // Both members are optional, yet the array form still needs two elements: [null] is too short.
  // The index is unsigned, so -1 and 2.0 fail inside nested diagnostics.
  std::optional<std::uint64_t> index;
};
BRV_DECLARE_RECORD(PathPart);
BRV_DEFINE_RECORD(PathPart, field<&Self::key>("key"), field<&Self::index>("index"));

struct Diagnostic {
  std::string code;
  std::string message;
  // A list of records. The table shows entries are read in key order: "code":5 fails before any
  // missing-field check runs.
  std::vector<PathPart> path;
};
BRV_DECLARE_RECORD(Diagnostic);
BRV_DEFINE_RECORD(Diagnostic,
    field<&Self::code>("code"),
    field<&Self::message>("message"),
    field<&Self::path>("path"));

struct RavoClientErrorData {
  std::string type;
  std::string code;
  std::string message;
  // Read::Default lets "diagnostics" be absent and read as an empty list. An explicit null is
  // still rejected as not a sequence.
  std::vector<Diagnostic> diagnostics;
  std::optional<std::string> request_id;
};
BRV_DECLARE_RECORD(RavoClientErrorData);
BRV_DEFINE_RECORD(RavoClientErrorData,
    field<&Self::type>("type"),
    field<&Self::code>("code"),
    field<&Self::message>("message"),
    field<&Self::diagnostics>("diagnostics", Read::Default),
    field<&Self::request_id>("requestId"));

struct ViewSubset {
  std::string view_id;
  // Unsigned, so 2.5 is rejected.
  std::uint64_t limit = 0;
  // A null filter reads as empty. A present filter keeps its inner nulls, and its keys are shown
  // sorted.
  std::optional<nlohmann::json> filter;
  // Signed 64-bit: 9223372036854775808 overflows it.
  std::optional<std::int64_t> spilling_since;
  // Every element must be a string: ["a",5] fails on the 5.
  std::vector<std::string> problems;
};
BRV_DECLARE_RECORD(ViewSubset);
BRV_DEFINE_RECORD(ViewSubset,
    field<&Self::view_id>("view_id"),
    field<&Self::limit>("limit"),
    field<&Self::filter>("filter"),
    field<&Self::spilling_since>("spilling_since"),
    field<&Self::problems>("problems"));

// ---- Showing what was read ----------------------------------------------------------

nlohmann::json show(const TypeDesc& type, const void* value);

// Builds one JSON object from the record's non-tag fields, using show() for each value.
// nlohmann::json objects keep keys sorted, so Project prints as environment, version, workspaceId
// whatever the input order.
nlohmann::json show_record(const RecordDesc& desc, const void* value) {
  nlohmann::json out = nlohmann::json::object();
  for (const Field& f : desc.fields) {
    // f.get() gives the field's address inside the record. Tag fields are left out; a tagged
    // value's tag is added by the caller.
    if (!f.is_tag()) out[std::string(f.name)] = show(*f.type, f.get(value));
  }
  return out;
}

// Turns any value described by a TypeDesc into JSON so each case can be compared as one string. It
// switches on the kind and reads the value through the matching cast.
nlohmann::json show(const TypeDesc& type, const void* value) {
  switch (type.kind) {
    case Kind::String: return *static_cast<const std::string*>(value);
    case Kind::Path: return static_cast<const std::filesystem::path*>(value)->string();
    case Kind::Bool: return *static_cast<const bool*>(value);
    case Kind::Int:
      // Signedness chooses the getter, so unsigned values keep their full range:
      // 18446744073709551615 prints exactly rather than as a negative or a double.
      if (type.is_signed) return get_signed(type, value);
      return get_unsigned(type, value);
    // Floats are stored as double. nlohmann dumps integral doubles with a ".0", which is why
    // expected outputs show 3.0 and 1.0.
    case Kind::Float: return *static_cast<const double*>(value);
    case Kind::Json: return *static_cast<const nlohmann::json*>(value);
    // Enums print as their wire text, not their numeric value; V1 shows as "1".
    case Kind::Enum: return std::string(type.enumeration().text(type.enum_get(value)));
    case Kind::Record: return show_record(type.record(), value);
    case Kind::Tagged: {
      const TaggedDesc& t = type.tagged();
      // index() picks the active variant. Its descriptor gives both the record to show and the tag
      // text.
      const VariantDesc& v = t.variants[t.index(value)];
      nlohmann::json out = show_record(v.record(), t.get(value));
      // The tag is added after the body. Since the object sorts its keys, "_tag" still prints
      // first.
      out[std::string(t.tag_key)] = std::string(v.tag);
      return out;
    }
    case Kind::Optional:
      if (!type.optional->has_value(value)) return "<none>";
      return show(*type.element, type.optional->value(value));
    case Kind::List: {
      nlohmann::json out = nlohmann::json::array();
      // Each element is shown through the list's element type, in index order.
      for (std::size_t i = 0; i < type.list->size(value); ++i) out.push_back(show(*type.element, type.list->at(value, i)));
      return out;
    }
    case Kind::Map: {
      nlohmann::json out = nlohmann::json::object();
      // The callback captures nothing. It gets the output object and the element type through this
      // context, passed as void*.
      struct Ctx {
        nlohmann::json* out;
        const TypeDesc* element;
      } ctx{&out, type.element};
      type.map->for_each(value, &ctx, [](void* c, std::string_view key, const void* v) {
        auto* x = static_cast<Ctx*>(c);
        (*x->out)[std::string(key)] = show(*x->element, v);
        // Returns true after every entry it has written.
        return true;
      });
      return out;
    }
  }
  // Reached only if the kind matches no case above; the result is null.
  return nullptr;
}

// Bytes and Text feed text straight to the reader, and only Bytes checks UTF-8. Value first parses
// the text into a value, then reads the record from that value.
enum class In { Bytes, Text, Value };

// Returns either the reader's error text or "= " followed by the compact JSON of the record. The
// prefix means a success can never equal an error message.
template <class T>
std::string run(In in, const std::string& input) {
  // Value-initialized, so members without an initializer start at zero or empty before reading.
  T out{};
  json::ReadStatus status;
  if (in == In::Value) {
    auto value = json::parse_value(input, json::Input::Text);
    // A malformed test input yields text that cannot match any expected string, so the case fails
    // visibly.
    if (!value) return "bad test input: " + value.error().text();
    // Read from the parsed value. Errors from this path carry no line and column, as the Value
    // cases show.
    status = read_from_value(*value, kType<T>, &out);
  } else {
    // Both text kinds go through one reader, differing only in the input kind passed, which
    // decides whether UTF-8 is checked.
    status = read_document(input, in == In::Bytes ? json::Input::Bytes : json::Input::Text, kType<T>, &out);
  }
  // The error text already includes "at line L column C" whenever the reader has a position.
  if (!status) return status.error().text();
  // Compact dump with no indentation. The replace handler turns invalid UTF-8, left in strings by
  // Text input, into the replacement character instead of throwing.
  return "= " + show(kType<T>, &out).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

using Runner = std::function<std::string(In, const std::string&)>;

// Maps each target name in the table to run<T> for the matching type. It is built once on first
// call. at() throws std::out_of_range when a case names a target missing here.
const std::map<std::string, Runner>& runners() {
  // The keys here must match the Case::target strings exactly.
  static const std::map<std::string, Runner> r = {
      {"Project", run<Project>},
      {"Database", run<Database>},
      {"Pending", run<Pending>},
      {"Numbers", run<Numbers>},
      {"ColumnConfig", run<ColumnConfig>},
      {"RawState", run<RawState>},
      {"Column", run<Column>},
      {"SavedViewJoin", run<SavedViewJoin>},
      {"ExecStreamLine", run<ExecStreamLine>},
      {"LoginRedeem", run<LoginRedeemResponse>},
      {"Detach", run<ViewDataSourceDetachResponse>},
      {"JoinSource", run<SavedJoinSource>},
      {"Payload", run<PowershellCompletionPayload>},
      {"Trigger", run<TriggerResult>},
      {"PathPart", run<PathPart>},
      {"Diagnostic", run<Diagnostic>},
      {"RavoError", run<RavoClientErrorData>},
      {"ViewSubset", run<ViewSubset>},
      {"WorkspaceStatus", run<WorkspaceStatus>},
      {"Membership", run<MembershipType>},
      {"Strings", run<std::vector<std::string>>},
      {"Value", run<nlohmann::json>},
  };
  return r;
}

struct Case {
  // A key into runners(). It is a const char*, so the table needs no string copies for names.
  const char* target;
  // Chooses how run<T> reads the input.
  In in;
  // A std::string, so cases can build inputs by concatenation, such as 126 '[' characters followed
  // by 126 ']'.
  std::string input;
  // Either the exact error text or "= " followed by the compact JSON of the record read.
  std::string expected;
};

// clang-format off
const Case kCases[] = {
  // --- Whole texts
  {"Project", In::Text, R"({"environment":"dev"}  )" "\r\n\t", R"(= {"environment":"dev","version":"1","workspaceId":"<none>"})"},
  {"Project", In::Text, "{} {}", "trailing characters at line 1 column 4"},
  {"Project", In::Text, "{}\n\n  x", "trailing characters at line 3 column 3"},
  {"Project", In::Text, "", "EOF while parsing a value at line 1 column 0"},
  {"Project", In::Text, "{\"environment\":\"dev\"", "EOF while parsing an object at line 1 column 20"},
  {"Project", In::Text, "{\"environment\" \"dev\"}", "expected `:` at line 1 column 16"},
  {"Project", In::Text, "{\"environment\":\"dev\" \"x\"}", "expected `,` or `}` at line 1 column 22"},
  {"Project", In::Text, "{\"environment\":\"dev\",}", "trailing comma at line 1 column 22"},
  {"Project", In::Text, "{environment:1}", "key must be a string at line 1 column 2"},
  {"Project", In::Text, "{\"a\":tru}", "expected ident at line 1 column 9"},
  {"Project", In::Text, "{\"a\":?}", "expected value at line 1 column 6"},
  {"Project", In::Text, "{\"a\":01}", "invalid number at line 1 column 7"},
  {"Project", In::Text, "{\"a\":1e999}", "number out of range at line 1 column 10"},
  {"Project", In::Text, "{\"a\":\"x\\q\"}", "invalid escape at line 1 column 9"},
  {"Project", In::Text, "{\"a\":\"x\ny\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
  {"Project", In::Text, "{\"a\":\"\\ud800x\"}", "lone leading surrogate in hex escape at line 1 column 13"},
  {"Project", In::Text, "[", "EOF while parsing a list at line 1 column 1"},
  // Unknown members are skipped whatever their depth, without recursion.
  {"Project", In::Text, "{\"deep\":" + std::string(126, '[') + std::string(126, ']') + ",\"environment\":\"prod\"}",
   R"(= {"environment":"prod","version":"1","workspaceId":"<none>"})"},
  {"Project", In::Text, "{\"deep\":" + std::string(127, '[') + std::string(127, ']') + "}",
   R"(= {"environment":"<none>","version":"1","workspaceId":"<none>"})"},
  {"Project", In::Text, "{\"deep\":" + std::string(200, '[') + std::string(199, ']') + "}",
   "expected `,` or `]` at line 1 column 408"},
  // UTF-8 is checked on raw bytes only.
  {"Project", In::Bytes, "{\"workspaceId\":\"a\xff\"}", "invalid unicode code point at line 1 column 18"},
  {"Project", In::Bytes, "{\"k\xc3\":1}", "invalid unicode code point at line 1 column 5"},
  {"Project", In::Bytes, "{\"workspaceId\":\"\xc3\xa9\\u00e9\\ud83d\\ude00\"}", "= {\"environment\":\"<none>\",\"version\":\"1\",\"workspaceId\":\"\xc3\xa9\xc3\xa9\xf0\x9f\x98\x80\"}"},
  {"Project", In::Text, "{\"workspaceId\":\"a\xff\"}", "= {\"environment\":\"<none>\",\"version\":\"1\",\"workspaceId\":\"a\xef\xbf\xbd\"}"},

  // --- Record rules: aliases, duplicates, missing, unknown, null
  {"Project", In::Text, R"({"spaceId":"w1"})", R"(= {"environment":"<none>","version":"1","workspaceId":"w1"})"},
  {"Project", In::Text, R"({"workspaceId":"w1","spaceId":"w2"})", "duplicate field `workspaceId` at line 1 column 29"},
  {"Project", In::Text, R"({"spaceId":"w1","workspaceId":"w2"})", "duplicate field `workspaceId` at line 1 column 29"},
  {"Project", In::Text, R"({"workspaceId":null,"workspaceId":"w"})", "duplicate field `workspaceId` at line 1 column 33"},
  {"Project", In::Text, R"({"workspaceId": null})", R"(= {"environment":"<none>","version":"1","workspaceId":"<none>"})"},
  {"Project", In::Text, "{\"workspaceId\": \t\r\n null}", R"(= {"environment":"<none>","version":"1","workspaceId":"<none>"})"},
  {"Project", In::Text, R"({"workspaceId": Null})", "expected value at line 1 column 17"},
  {"Project", In::Text, R"({"workspaceId": nul})", "expected ident at line 1 column 20"},
  {"Project", In::Text, R"({"workspaceId": nu)", "EOF while parsing a value at line 1 column 18"},
  {"Project", In::Text, R"({"environment":"development"})", "unknown variant `development`, expected one of `local`, `dev`, `stg`, `prod` at line 1 column 28"},
  {"Project", In::Text, R"({"environment":"Prod"})", "unknown variant `Prod`, expected one of `local`, `dev`, `stg`, `prod` at line 1 column 21"},
  {"Project", In::Text, R"({"version":"2"})", "unknown variant `2`, expected `1` at line 1 column 14"},
  {"Project", In::Text, R"({"version":1})", "expected value at line 1 column 12"},
  {"Project", In::Text, R"({"version":null})", "expected value at line 1 column 12"},
  {"Database", In::Text, R"({"type":{"managed":null}})", R"(= {"type":"managed"})"},
  {"Database", In::Text, R"({"type":{"managed":1}})", "invalid type: integer `1`, expected unit at line 1 column 20"},
  {"Database", In::Text, R"({"type":{"managed":null,"x":null}})", "expected value at line 1 column 24"},
  {"Database", In::Text, R"({"type":1})", "expected value at line 1 column 9"},
  {"Database", In::Text, R"({"type":"attached","type":"managed"})", "duplicate field `type` at line 1 column 25"},
  {"Database", In::Text, R"({"tipe":"attached"})", "missing field `type` at line 1 column 19"},
  {"Membership", In::Bytes, R"("owner")", R"(= "owner")"},
  {"Membership", In::Bytes, R"("superuser")", "unknown variant `superuser`, expected one of `none`, `page_guest`, `restricted_member`, `member`, `membership_admin`, `owner` at line 1 column 11"},
  {"ColumnConfig", In::Text, R"({"entity_type":"collection","id":"c"})", R"(= {"entity_type":"collection","id":"c"})"},
  {"ColumnConfig", In::Text, R"({"id":"c","name":"x"})", "unknown field `name`, expected `entity_type` or `id` at line 1 column 16"},

  // --- Integers
  {"Pending", In::Text, R"({"issuedAt":18446744073709551615})", R"(= {"issuedAt":18446744073709551615})"},
  {"Pending", In::Text, R"({"issuedAt":"12"})", R"(invalid type: string "12", expected u64 at line 1 column 16)"},
  {"Pending", In::Text, R"({"issuedAt":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 15"},
  {"Pending", In::Text, R"({"issuedAt":1e3})", "invalid type: floating point `1000.0`, expected u64 at line 1 column 15"},
  {"Pending", In::Text, R"({"issuedAt":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 14"},
  {"Pending", In::Text, R"({"issuedAt":18446744073709551616})", "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 32"},
  {"Payload", In::Bytes, R"({"version":255,"args":[]})", R"(= {"args":[],"version":255})"},
  {"Payload", In::Bytes, R"({"version":256,"args":[]})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
  {"Payload", In::Bytes, R"({"version":-1,"args":[]})", "invalid value: integer `-1`, expected u8 at line 1 column 13"},
  {"Payload", In::Bytes, R"({"version":"1","args":[]})", R"(invalid type: string "1", expected u8 at line 1 column 14)"},
  {"Payload", In::Bytes, R"({"version":1})", "missing field `args` at line 1 column 13"},
  {"Payload", In::Bytes, R"({"version":1,"args":null})", "invalid type: null, expected a sequence at line 1 column 24"},
  {"Payload", In::Bytes, R"({"version":1,"args":["brv",2]})", "invalid type: integer `2`, expected a string at line 1 column 28"},
  {"Payload", In::Bytes, R"({"shell":"pwsh","args":["brv","workers",""],"version":1})", R"(= {"args":["brv","workers",""],"version":1})"},
  {"Payload", In::Bytes, R"([["brv"],1])", R"(= {"args":["brv"],"version":1})"},
  {"Payload", In::Bytes, R"([["brv"]])", "invalid length 1, expected struct PowershellCompletionPayload with 2 elements at line 1 column 9"},
  {"Payload", In::Bytes, R"([["brv"],1,2])", "trailing characters at line 1 column 11"},
  {"Payload", In::Bytes, R"({"version":1,"args":[]}x)", "trailing characters at line 1 column 24"},
  {"Payload", In::Bytes, R"("args")", R"(invalid type: string "args", expected struct PowershellCompletionPayload at line 1 column 6)"},
  {"Numbers", In::Bytes, R"({"i":9223372036854775807})", R"(= {"any":"<none>","b":"<none>","f":"<none>","floats":"<none>","i":9223372036854775807})"},
  {"Numbers", In::Bytes, R"({"i":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 24"},
  {"Numbers", In::Bytes, R"({"f":3})", R"(= {"any":"<none>","b":"<none>","f":3.0,"floats":"<none>","i":"<none>"})"},
  {"Numbers", In::Bytes, R"({"b":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 11)"},
  // Lists
  {"Numbers", In::Bytes, R"({"floats":[ 1 , 2.5 ]})", R"(= {"any":"<none>","b":"<none>","f":"<none>","floats":[1.0,2.5],"i":"<none>"})"},
  {"Numbers", In::Bytes, R"({"floats":[1,]})", "trailing comma at line 1 column 14"},
  {"Numbers", In::Bytes, R"({"floats":[1 2]})", "expected `,` or `]` at line 1 column 14"},
  {"Numbers", In::Bytes, R"({"floats":[1)", "EOF while parsing a list at line 1 column 12"},
  {"Numbers", In::Bytes, R"({"floats":[1,)", "EOF while parsing a value at line 1 column 13"},
  {"Numbers", In::Bytes, R"({"floats":[,1]})", "expected value at line 1 column 12"},
  {"Numbers", In::Bytes, R"({"floats":{}})", "invalid type: map, expected a sequence at line 1 column 11"},
  // Free-form values: sorted members, the later of two wins, null inside kept.
  {"Numbers", In::Bytes, R"({"any":{"b":1,"a":[null],"b":2}})", R"(= {"any":{"a":[null],"b":2},"b":"<none>","f":"<none>","floats":"<none>","i":"<none>"})"},
  {"Numbers", In::Bytes, "{\"any\":" + std::string(126, '[') + std::string(126, ']') + "}", "= {\"any\":" + std::string(126, '[') + std::string(126, ']') + ",\"b\":\"<none>\",\"f\":\"<none>\",\"floats\":\"<none>\",\"i\":\"<none>\"}"},
  {"Numbers", In::Bytes, "{\"any\":" + std::string(127, '[') + std::string(127, ']') + "}", "recursion limit exceeded at line 1 column 134"},
  {"RawState", In::Text, R"({"records":{"b":1,"a":2,"b":3}})", R"(= {"records":{"a":2,"b":3}})"},
  {"RawState", In::Text, R"({"records":[]})", "invalid type: sequence, expected a map at line 1 column 12"},

  // --- Tagged enumerations read from text
  {"ExecStreamLine", In::Bytes, R"({"event":{"message":"m","at":1},"_tag":"log"})", R"(= {"_tag":"log","event":{"at":1,"message":"m"}})"},
  {"ExecStreamLine", In::Bytes, R"({"event":{"message":"m","at":1}})", "missing field `_tag` at line 1 column 32"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","_tag":[)", "duplicate field `_tag` at line 1 column 20"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"Log"})", "unknown variant `Log`, expected one of `log`, `result`, `error` at line 1 column 13"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":3})", "invalid type: integer `3`, expected variant identifier at line 1 column 9"},
  {"ExecStreamLine", In::Bytes, R"(null)", "invalid type: null, expected internally tagged enum ExecStreamLine at line 1 column 4"},
  {"ExecStreamLine", In::Bytes, R"("log")", R"(invalid type: string "log", expected internally tagged enum ExecStreamLine at line 1 column 5)"},
  {"ExecStreamLine", In::Bytes, R"(["log",{"message":"m","at":2}])", R"(= {"_tag":"log","event":{"at":2,"message":"m"}})"},
  {"ExecStreamLine", In::Bytes, R"(["log"])", "invalid length 0, expected struct variant ExecStreamLine::Log with 1 element"},
  {"ExecStreamLine", In::Bytes, R"(["log",{"message":"m","at":2},3])", "invalid length 2, expected 1 element in sequence"},
  {"ExecStreamLine", In::Bytes, R"([])", "missing field `_tag` at line 1 column 2"},
  // Body errors come from set-aside content: no position of their own.
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log"})", "missing field `event`"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":{"message":"m","at":-1}})", "invalid value: integer `-1`, expected u64"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":{"message":"m","at":1.0}})", "invalid type: floating point `1.0`, expected u64"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":{"message":"m","at":1,"message":"n"}})", "duplicate field `message`"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":["m"]})", "invalid length 1, expected struct LogEvent with 2 elements"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":["m",1,2]})", "invalid length 3, expected 2 elements in sequence"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":"m"})", R"(invalid type: string "m", expected struct LogEvent)"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","junk":{"a":[[{}]]},"event":{"message":"m","at":0}})", R"(= {"_tag":"log","event":{"at":0,"message":"m"}})"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"result","result":{"b":1,"a":2,"b":3}})", R"(= {"_tag":"result","result":{"a":2,"b":3}})"},
  {"ExecStreamLine", In::Bytes, R"({"_tag":"log","event":{"message":"m","at":1}} {})", "trailing characters at line 1 column 47"},

  // --- Status- and type-tagged answers
  {"LoginRedeem", In::Bytes, R"({"token":"t","spaceName":"n","x":[1],"spaceId":"s","status":"confirmed"})", R"(= {"spaceId":"s","spaceName":"n","status":"confirmed","token":"t"})"},
  {"LoginRedeem", In::Bytes, R"({"status":"confirmed","token":"t","spaceId":"s"})", "missing field `spaceName`"},
  {"LoginRedeem", In::Bytes, R"({"status":"confirmed","spaceId":"s"})", "missing field `token`"},
  {"LoginRedeem", In::Bytes, R"({"status":"confirmed","\u0074oken":"t","sp\u0061ceId":"s","spaceName":"n"})", R"(= {"spaceId":"s","spaceName":"n","status":"confirmed","token":"t"})"},
  {"LoginRedeem", In::Bytes, R"({"status":"confirmed","token":"t","SpaceId":"s","spaceName":"n"})", "missing field `spaceId`"},
  {"LoginRedeem", In::Bytes, R"({"status":"pending","token":"t"})", R"(= {"status":"pending"})"},
  {"LoginRedeem", In::Bytes, R"({"status":"expired","extra":{}})", R"(= {"status":"expired"})"},
  {"LoginRedeem", In::Bytes, R"({"status":"EXPIRED"})", "unknown variant `EXPIRED`, expected one of `pending`, `confirmed`, `expired` at line 1 column 19"},
  {"LoginRedeem", In::Bytes, R"({"token":"t"})", "missing field `status` at line 1 column 13"},
  {"LoginRedeem", In::Bytes, R"(["pending",1])", "invalid length 1, expected 0 elements in sequence"},
  {"Detach", In::Bytes, R"({"status":"alreadyDetached","viewId":"v","syncId":"s"})", R"(= {"status":"alreadyDetached","viewId":"v"})"},
  {"Detach", In::Bytes, R"({"status":"detached","viewId":"v","syncId":null,"collectionId":"c"})", "invalid type: null, expected a string"},
  {"Detach", In::Bytes, R"(["alreadyDetached","v","w"])", "invalid length 2, expected 1 element in sequence"},
  {"Detach", In::Bytes, R"(["detached","v"])", "invalid length 1, expected struct variant ViewDataSourceDetachResponse::Detached with 3 elements"},
  {"JoinSource", In::Bytes, R"({"type":"ravo","tableId":"t","tableId":"t"})", "duplicate field `tableId`"},
  {"JoinSource", In::Bytes, R"(["collection","c","p"])", R"(= {"collectionId":"c","rightPropertyId":"p","type":"collection"})"},
  {"JoinSource", In::Bytes, R"(["collection","c"])", "invalid length 1, expected struct variant SavedJoinSource::Collection with 2 elements"},
  // A tagged member of a record read from text: body errors take the position
  // at which the enclosing record stopped.
  {"SavedViewJoin", In::Bytes, R"({"source":{"type":"ravo","tableId":"t"},"id":"j"})", "missing field `rightColumnId` at line 1 column 39"},
  {"SavedViewJoin", In::Bytes, R"({"id":"j","source":{"type":"ravo","tableId":"t","rightColumnId":"c"}})", R"(= {"id":"j","source":{"rightColumnId":"c","tableId":"t","type":"ravo"}})"},
  {"WorkspaceStatus", In::Bytes, R"("provisioning")", R"(= "provisioning")"},
  {"WorkspaceStatus", In::Bytes, R"(null)", "expected value at line 1 column 1"},

  // --- Enumerations read from set-aside content or parsed values
  {"Column", In::Value, R"({"type":"multi_select"})", R"(= {"sortDirection":"<none>","type":"multi_select"})"},
  {"Column", In::Value, R"({"type":"Number"})", "unknown variant `Number`, expected one of `text`, `number`, `checkbox`, `date`, `timestamp`, `select`, `multi_select`, `person`, `relation`, `json`, `array_text`, `array_number`, `array_checkbox`, `array_date`, `array_timestamp`, `array_person`, `array_relation`"},
  {"Column", In::Value, R"({"type":3})", "invalid type: integer `3`, expected string or map"},
  {"Column", In::Value, R"({"type":{"date":null,"text":null}})", "invalid value: map, expected map with a single key"},
  {"Column", In::Value, R"({"type":{"date":1}})", "invalid type: integer `1`, expected unit"},
  {"Column", In::Value, R"({"type":{"date":null},"sortDirection":null})", R"(= {"sortDirection":"<none>","type":"date"})"},
  {"Column", In::Value, R"({"type":"date","sortDirection":"ASC"})", "unknown variant `ASC`, expected `asc` or `desc`"},
  {"Column", In::Text, R"({"type":"text","sortDirection":"desc"})", R"(= {"sortDirection":"desc","type":"text"})"},

  // --- Records read from parsed values
  {"Trigger", In::Value, R"(["ok","r1"])", R"(= {"runId":"r1","status":"ok"})"},
  {"Trigger", In::Value, R"({"runId":"r1","status":"ok","other":1})", R"(= {"runId":"r1","status":"ok"})"},
  {"Trigger", In::Value, R"([])", "invalid length 0, expected struct TriggerResult with 2 elements"},
  {"Trigger", In::Value, R"(["ok"])", "invalid length 1, expected struct TriggerResult with 2 elements"},
  {"Trigger", In::Value, R"(["ok","r1","x"])", "invalid length 3, expected fewer elements in array"},
  {"Trigger", In::Value, R"("ok")", R"(invalid type: string "ok", expected struct TriggerResult)"},
  {"RavoError", In::Value, R"(["ravo_error","c","m"])", "invalid length 4, expected struct RavoClientErrorData with 5 elements"},
  {"RavoError", In::Value, R"(["ravo_error","c","m",[],null])", R"(= {"code":"c","diagnostics":[],"message":"m","requestId":"<none>","type":"ravo_error"})"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m"})", R"(= {"code":"c","diagnostics":[],"message":"m","requestId":"<none>","type":"ravo_error"})"},
  {"RavoError", In::Value, R"({"type":"t","code":"c","message":"m","diagnostics":null})", "invalid type: null, expected a sequence"},
  {"RavoError", In::Value, R"({"type":"t","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"key":"filter"},{"index":-1}]}]})", "invalid value: integer `-1`, expected u64"},
  {"RavoError", In::Value, R"({"type":"t","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"index":2.0}]}]})", "invalid type: floating point `2.0`, expected u64"},
  {"PathPart", In::Value, R"([null,null])", R"(= {"index":"<none>","key":"<none>"})"},
  {"PathPart", In::Value, R"([null])", "invalid length 1, expected struct PathPart with 2 elements"},
  // Entries are read in key order before required fields are looked at.
  {"Diagnostic", In::Value, R"({"path":[],"code":5})", "invalid type: integer `5`, expected a string"},
  {"ViewSubset", In::Value, R"({"view_id":"v","limit":5,"filter":{"b":[1],"a":null},"problems":["p"]})", R"(= {"filter":{"a":null,"b":[1]},"limit":5,"problems":["p"],"spilling_since":"<none>","view_id":"v"})"},
  {"ViewSubset", In::Value, R"({"view_id":"v","limit":2.5,"problems":[]})", "invalid type: floating point `2.5`, expected u64"},
  {"ViewSubset", In::Value, R"({"view_id":"v","limit":1,"spilling_since":9223372036854775808,"problems":[]})", "invalid value: integer `9223372036854775808`, expected i64"},
  {"ViewSubset", In::Value, R"({"view_id":"v","limit":1,"problems":["a",5]})", "invalid type: integer `5`, expected a string"},
  {"ViewSubset", In::Value, R"({"view_id":"v","limit":1,"problems":[],"filter":null})", R"(= {"filter":"<none>","limit":1,"problems":[],"spilling_since":"<none>","view_id":"v"})"},

  // --- Top-level lists and values
  {"Strings", In::Bytes, " [ \"a\" , \"b\" ] ", R"(= ["a","b"])"},
  {"Strings", In::Bytes, "[\"a\"] x", "trailing characters at line 1 column 7"},
  {"Value", In::Bytes, R"({"x":[1,-2,2.5,true,null,"s"]})", R"(= {"x":[1,-2,2.5,true,null,"s"]})"},
};
// clang-format on

TEST(RecordRead, Table) {
  // Every case runs inside one test. EXPECT_EQ records a failure and moves on, so one bad case
  // does not hide the rest.
  for (const Case& c : kCases) {
    const auto& runner = runners().at(c.target);
    // The streamed target and input identify which table row failed.
    EXPECT_EQ(runner(c.in, c.input), c.expected) << c.target << " on " << c.input;
  }
}

// A tagged member written back starts with its tag, then the variant's
// members in declared order, whatever order they were read in.
TEST(RecordRead, TaggedValuesWriteBackTagFirst) {
  // Reads from bytes a source whose members are out of declared order, with the tag last.
  auto join = read_bytes<SavedViewJoin>(R"({"source":{"rightColumnId":"c","tableId":"t","type":"ravo"},"id":"j"})");
  ASSERT_TRUE(join) << join.error().text();
  // Writes the record back as compact text.
  auto text = to_compact(*join);
  ASSERT_TRUE(text);
  // Top-level members follow declared order (id before source). Inside source, the tag comes
  // first, then tableId and rightColumnId in the variant's declared order.
  EXPECT_EQ(*text, R"({"id":"j","source":{"type":"ravo","tableId":"t","rightColumnId":"c"}})");

  // Reading the written text back checks that the writer's output is valid input for the reader.
  auto back = read_text<SavedViewJoin>(*text);
  ASSERT_TRUE(back);
  // The tag "ravo" must choose the SavedJoinSourceRavo alternative.
  ASSERT_TRUE(std::holds_alternative<SavedJoinSourceRavo>(back->source));
  // right_column_id is read from the "rightColumnId" key and keeps the value "c" through write and
  // read.
  EXPECT_EQ(std::get<SavedJoinSourceRavo>(back->source).right_column_id, "c");
}

}  // namespace
}  // namespace brv::records
