#pragma once

// The inline request items of `brv api`: "Header:Value", "name==value",
// "path=value" and "path:=json", read into extra headers, query pairs and a
// JSON body built field by field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/result.h"

namespace brv::public_api {

// The deepest a body path may nest, and the largest array index it may name.
inline constexpr std::size_t kMaxBodyPathSegments = 127;
inline constexpr std::uint64_t kMaxBodyArrayIndex = 100000;
// The most null elements that all the items of one request may add as
// padding before the indexes they name.
inline constexpr std::size_t kMaxBodyPadding = 1000000;

// What is left of the padding limit (kMaxBodyPadding for a request) while the
// items of one request are placed.
struct PaddingBudget {
  std::size_t limit = kMaxBodyPadding;
  std::size_t left = limit;
};

struct PathKey {
  std::string name;
  bool operator==(const PathKey&) const = default;
};
struct PathIndex {
  std::uint64_t index = 0;
  bool operator==(const PathIndex&) const = default;
};
struct PathAppend {
  bool operator==(const PathAppend&) const = default;
};
using PathSegment = std::variant<PathKey, PathIndex, PathAppend>;
using BodyPath = std::vector<PathSegment>;

struct HeaderItem {
  std::string name;
  std::string value;
};
struct QueryItem {
  std::string name;
  std::string value;
};
struct BodyItem {
  BodyPath path;
  nlohmann::json value;
};
using RequestItem = std::variant<HeaderItem, QueryItem, BodyItem>;

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct InlineInputs {
  NamedValues headers;
  NamedValues query;
  std::optional<nlohmann::json> body;  // an object or an array when present
};

// Why an item was refused: a message text; only parse_api_inputs makes it a
// CliError.
struct ItemRefusal {
  std::string message;
};

template <typename T>
using ItemResult = Expected<T, ItemRefusal>;

// One item, by the first separator that applies: ":=", "==", ":", "=".
ItemResult<RequestItem> parse_request_item(std::string_view item);

// The segments making up all of `text`, or none when some part of it is no
// segment.
std::optional<BodyPath> parse_body_path(std::string_view text);

// Places `value` at `path` inside `target`, creating objects, arrays and
// null padding on the way; refused when the path runs through a value of the
// wrong kind, or when the padding would exceed what `budget` has left.
ItemResult<void> insert_at_path(nlohmann::json& target, const BodyPath& path, nlohmann::json value,
                                PaddingBudget& budget);

// The same on the body so far (absent: null first).
ItemResult<void> insert_body_field(std::optional<nlohmann::json>& body, const BodyPath& path, nlohmann::json value,
                                   PaddingBudget& budget);

// Every item in order; the first failing item's message ends the reading.
// `max_padding` is the padding limit of all the items together; a request
// takes the default, a harness may take less.
ItemResult<InlineInputs> parse_inline_inputs(const std::vector<std::string>& items,
                                             std::size_t max_padding = kMaxBodyPadding);

// parse_inline_inputs with its failure as the API error
// "Failed to parse inline request input: <message>" and the syntax hint.
Result<InlineInputs> parse_api_inputs(const std::vector<std::string>& items,
                                      std::size_t max_padding = kMaxBodyPadding);

}  // namespace brv::public_api
