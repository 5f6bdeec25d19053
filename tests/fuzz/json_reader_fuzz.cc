// Runs the strict JSON reader over arbitrary input: free-form values, typed
// records (objects, array forms, optionals, lists, maps, integers of several
// widths, enumerations, tagged enumerations), on byte and text input, and the
// same records read again from the parsed value.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "records/completion_payload.h"
#include "records/field_table.h"
#include "records/ravo_enums.h"
#include "records/record_reader.h"
#include "records/shared_enums.h"
#include "records/tagged_responses.h"

namespace brv::records {

// Nested record for FuzzRecord's inner list. Its name is also accepted under the alias "n", and
// small is an 8-bit optional, so integers wider than a byte reach the reader's range check.
struct FuzzInner {
  std::string name;
  std::optional<std::int8_t> small;
  std::vector<ColumnType> types;
};
BRV_DECLARE_RECORD(FuzzInner);
BRV_DEFINE_RECORD(FuzzInner,
    field<&Self::name>("name", alias("n")),
    field<&Self::small>("small"),
    field<&Self::types>("types", Read::Default));

// Mixes many field kinds in one object: an enumeration, unsigned, signed and 16-bit integers, a
// double, a bool, a map of free JSON values, a list of nested records, a tagged source and an
// optional free-form value.
struct FuzzRecord {
  std::optional<Environment> environment;
  std::uint64_t count = 0;
  std::optional<std::int64_t> offset;
  std::optional<double> ratio;
  std::optional<bool> flag;
  std::map<std::string, nlohmann::json> extra;
  std::vector<FuzzInner> inner;
  std::optional<SavedJoinSource> source;
  std::optional<nlohmann::json> any;
  std::uint16_t port = 0;
};
BRV_DECLARE_RECORD(FuzzRecord);
BRV_DEFINE_RECORD(FuzzRecord,
    field<&Self::environment>("environment"),
    field<&Self::count>("count"),
    field<&Self::offset>("offset"),
    field<&Self::ratio>("ratio"),
    field<&Self::flag>("flag"),
    field<&Self::extra>("extra", Read::Default),
    field<&Self::inner>("inner", Read::Default),
    field<&Self::source>("source"),
    field<&Self::any>("any"),
    field<&Self::port>("port", Read::Default));

struct FuzzStrict {
  std::optional<EntityType> entity_type;
  std::string id;
};
BRV_DECLARE_RECORD(FuzzStrict);
// Defined through the strict macro, unlike the two records above, so that reading path is also
// exercised.
BRV_DEFINE_STRICT_RECORD(FuzzStrict, field<&Self::entity_type>("entity_type"), field<&Self::id>("id"));

namespace {

// Reads T from the same input as bytes and as text, throwing the results away, so only crashes and
// sanitizer reports count. When the byte reader produced a value, it also reads T from that parsed
// tree.
template <class T>
void read_all_ways(std::string_view input, const nlohmann::json* value) {
  (void)read_bytes<T>(input);
  (void)read_text<T>(input);
  if (value) (void)from_value<T>(*value);
}

}  // namespace
}  // namespace brv::records

// The input is parsed once as bytes. The result is shared by every record type below, and it is
// null on failure, so from_value is skipped then.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brv;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = json::parse_value(input, json::Input::Bytes);
  const nlohmann::json* value = parsed ? &*parsed : nullptr;
  if (value) {
    // Whatever the byte reader accepts must be valid UTF-8 for the value dump.
    (void)value->dump();
  } else {
    (void)parsed.error().text();
  }
  (void)json::parse_value(input, json::Input::Text);
  records::read_all_ways<records::FuzzRecord>(input, value);
  records::read_all_ways<records::FuzzStrict>(input, value);
  records::read_all_ways<records::PowershellCompletionPayload>(input, value);
  records::read_all_ways<records::LoginRedeemResponse>(input, value);
  records::read_all_ways<records::ViewDataSourceDetachResponse>(input, value);
  // A list at the top level and a lone MembershipType document cover reads whose root is not an
  // object.
  records::read_all_ways<std::vector<records::SavedJoinSource>>(input, value);
  records::read_all_ways<records::MembershipType>(input, value);
  return 0;
}
