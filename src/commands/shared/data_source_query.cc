/*
 * Builds the parts of a data-source query and explains the API's refusals of it. The filter comes
 * from the inline argument, else from a file or standard input, and is parsed as any JSON value.
 * query_request_body combines the filter with the page size, the sorts and the cursor. From
 * kFilterPropertiesVersion on, the data source's property IDs become "filter_properties" query
 * pairs unless the query string would grow too long. When no pairs went out,
 * PartialPropertiesCheck watches the returned pages and warns once if a page holds fewer
 * properties. API errors get a hint chosen by their status or by text found in their message.
 */
#include "commands/shared/data_source_query.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "platform/file_read.h"

namespace brv::commands::shared {
namespace {

// Standard input whole, at most kMaxFilterBytes, as UTF-8 text.
Result<std::string> read_stdin_filter(int fd) {
  // The read is capped at kMaxFilterBytes, and any failed read becomes an I/O error that keeps the
  // platform's error as its cause.
  platform::FileRead input = platform::read_stream_text(fd, kMaxFilterBytes);
  if (!input.ok()) return CliError::io("Failed to read --filter-file from stdin", input.error.source());
  return std::move(input.content);
}

Result<std::string> read_filter_file(const std::filesystem::path& path) {
  const std::string message = "Failed to read --filter-file " + path.string();
  platform::FileRead file = platform::read_text(path, kMaxFilterBytes);
  // A missing file comes back as its own status, so its cause is built from ENOENT here; every
  // other failure keeps the read's own error.
  if (file.status == platform::FileRead::Status::Missing) {
    return CliError::io(message, platform::SystemError::from_errno(ENOENT).source());
  }
  if (!file.ok()) return CliError::io(message, file.error.source());
  return std::move(file.content);
}

Result<std::optional<nlohmann::json>> parse_filter(std::string_view text, std::string_view message) {
  // Success always gives an engaged optional, even for a JSON null or a number; only
  // read_filter_arg's no-filter case gives an empty one.
  json::ReadResult<nlohmann::json> value = json::parse_value(text, json::Input::Text);
  if (!value) return CliError::json(std::string(message), value.error().to_source());
  return std::optional<nlohmann::json>(std::move(value).value());
}

// The "properties" object of a data source or page; null when it has none.
const nlohmann::json* properties_of(const nlohmann::json& value) {
  // A value that is not an object and a "properties" that is not an object both give null, so
  // callers treat either one as having no properties.
  if (!value.is_object()) return nullptr;
  const auto found = value.find("properties");
  if (found == value.end() || !found->is_object()) return nullptr;
  return &*found;
}

// The string "id" of each property, in property-name order.
std::vector<std::string> property_ids(const nlohmann::json& data_source) {
  std::vector<std::string> ids;
  const nlohmann::json* properties = properties_of(data_source);
  if (properties == nullptr) return ids;
  // nlohmann::json objects iterate in sorted key order, hence property-name order. Entries that
  // are not objects, or whose "id" is missing or not a string, are skipped, so there can be fewer
  // IDs than properties.
  for (const auto& [name, property] : properties->items()) {
    if (!property.is_object()) continue;
    const auto id = property.find("id");
    if (id != property.end() && id->is_string()) ids.push_back(id->get<std::string>());
  }
  return ids;
}

// A hint and the message fragments that earn it; any one fragment is enough.
struct HintRule {
  std::vector<std::string_view> needles;
  std::string_view hint;
};

// The vector is a function-local static, built on the first call. hint_data_source_query_error
// walks it in order and takes the first rule with a fragment in the message.
const std::vector<HintRule>& message_hints() {
  static const std::vector<HintRule> rules = {
      {{"Could not find sort property"},
       "Sort property names are case-sensitive. Sorting by page ID is not supported — pass the exact property name "
       "from the data source."},
      {{"Could not find property"},
       "Filter property names are case-sensitive. Use the exact property name from the data source."},
      {{"`filter_properties` contains an invalid attribute"},
       "The data source's properties changed while the query ran. Run the command again."},
      {{"body.filter", "filter too deeply nested"},
       "Brivel filters nest at most 2 levels (`or` of `and` groups, or vice versa). Restructure or drop to raw JSON "
       "via --filter."},
  };
  return rules;
}

}  // namespace

Result<std::optional<nlohmann::json>> read_filter_arg(const std::optional<std::string>& filter,
                                                      const std::optional<std::filesystem::path>& filter_file,
                                                      int stdin_fd) {
  // --filter wins when both options are set. Neither option gives an empty optional, not an error.
  if (filter) return parse_filter(*filter, "Failed to parse --filter JSON");
  if (!filter_file) return std::optional<nlohmann::json>();
  std::string text;
  // Only a path that is exactly "-" means standard input; "./-" is read as a file.
  if (filter_file->native() == "-") {
    BRV_TRY(text, read_stdin_filter(stdin_fd));
  } else {
    BRV_TRY(text, read_filter_file(*filter_file));
  }
  return parse_filter(text, "Failed to parse --filter-file JSON");
}

nlohmann::json query_request_body(const std::optional<nlohmann::json>& filter, std::uint64_t page_size,
                                  const std::vector<shared::SortSpec>& sorts,
                                  const std::optional<std::string>& start_cursor) {
  // "page_size" is always present. The default nlohmann object keeps its keys sorted, so the
  // members serialize in key order whatever order they were set in.
  nlohmann::json body = {{"page_size", page_size}};
  if (filter) body["filter"] = *filter;
  if (!sorts.empty()) body["sorts"] = sorts_to_values(sorts);
  if (start_cursor) body["start_cursor"] = *start_cursor;
  return body;
}

nlohmann::json sorts_to_values(const std::vector<shared::SortSpec>& sorts) {
  // Starting from an explicit array makes an empty list of sorts give [] rather than null.
  nlohmann::json values = nlohmann::json::array();
  for (const shared::SortSpec& sort : sorts) {
    values.push_back({{"direction", sort.descending ? "descending" : "ascending"}, {"property", sort.property}});
  }
  return values;
}

// This is a plain lexicographic "not before" test. "2026-03-11" differs at index 5 ('0' < '1'), so
// it gives false. "2027-01-01" gives true. "2026-12-01" matches on all 10 characters and passes
// the length test. "2026-12" matches its 7 characters but is shorter than 10, so it gives false.
bool selects_properties(std::string_view version) {
  const std::size_t n = std::min<std::size_t>(version.size(), kFilterPropertiesVersion.size());
  const int order = version.substr(0, n).compare(kFilterPropertiesVersion.substr(0, n));
  if (order != 0) return order > 0;
  return version.size() >= kFilterPropertiesVersion.size();
}

public_api::QueryPairs collect_filter_properties(const nlohmann::json& data_source, std::string_view version) {
  public_api::QueryPairs pairs;
  if (!selects_properties(version)) return pairs;
  // length is the size of the encoded query string: 18 bytes for "filter_properties=" plus the
  // encoded ID for each pair, plus one "&" between pairs. Two IDs of 4 encoded bytes each give 22
  // + 1 + 22 = 45.
  std::size_t length = 0;
  for (std::string& id : property_ids(data_source)) {
    if (!pairs.empty()) ++length;  // "&"
    length += std::string_view("filter_properties=").size() + public_api::form_urlencode(id).size();
    pairs.emplace_back("filter_properties", std::move(id));
  }
  // Past the cap, every pair is dropped rather than a subset kept. pairs_sent is then 0, which is
  // what arms PartialPropertiesCheck.
  if (length > kMaxFilterPropertiesBytes) pairs.clear();
  return pairs;
}

// The check is active only when no pairs were sent under a selecting version. count_ counts the
// properties with string IDs and is computed only when active, to skip the work otherwise.
PartialPropertiesCheck::PartialPropertiesCheck(const nlohmann::json& data_source, std::string_view version,
                                               std::size_t pairs_sent)
    : active_(pairs_sent == 0 && selects_properties(version)),
      count_(active_ ? property_ids(data_source).size() : 0) {}

// The check stops looking after the first partial page, and a page without a "properties" object
// is ignored.
void PartialPropertiesCheck::see(const nlohmann::json& page) {
  if (!active_ || partial_) return;
  const nlohmann::json* properties = properties_of(page);
  if (properties != nullptr) see_properties(properties->size());
}

void PartialPropertiesCheck::see_properties(std::size_t count) {
  // partial_ is sticky: once any page falls short of count_, later full pages do not clear it.
  if (active_) partial_ = partial_ || count < count_;
}

void PartialPropertiesCheck::warn(const Context& ctx) const {
  // The warning is written at most once per check, and the count it names is count_.
  if (!partial_) return;
  ctx.warning(fmt::format("Pages include only some properties. This data source has {} properties, too many to "
                          "request by ID in one URL. Pass `--brivel-version 2026-03-11` to get every property.",
                          count_));
}

void warn_partial_page_properties(const Context& ctx, const nlohmann::json& data_source, std::string_view version,
                                  std::size_t pairs_sent, const std::vector<nlohmann::json>& pages) {
  // This is the batch form for pages already collected: the same check is fed each page in order,
  // then warns once.
  PartialPropertiesCheck check(data_source, version, pairs_sent);
  for (const nlohmann::json& page : pages) check.see(page);
  check.warn(ctx);
}

CliError hint_data_source_query_error(CliError error, std::string_view id) {
  // Non-API errors, and errors that already carry a hint, come back untouched, so an earlier hint
  // is never replaced.
  if (!error.is(CliError::Kind::Api) || error.hint()) return error;
  if (error.status() == 404) {
    return std::move(error).with_hint(
        fmt::format("Could not find a data source or database with ID `{}`. Check that the ID or URL points to a "
                    "data source or database shared with your integration.",
                    id));
  }
  // An API error with the message "Could not find property Title" matches the second rule and gets
  // the case-sensitivity hint; a message matching no rule is returned without a hint.
  for (const HintRule& rule : message_hints()) {
    for (std::string_view needle : rule.needles) {
      if (error.message().find(needle) != std::string::npos) return std::move(error).with_hint(std::string(rule.hint));
    }
  }
  return error;
}

}  // namespace brv::commands::shared
