/*
 * Turns command-line items into extra headers, query pairs and a JSON body. parse_request_item
 * picks each item's kind by its separator, and a body item's path is split by parse_body_path into
 * key, index and append segments, then checked against the nesting and index limits.
 * parse_inline_inputs places the body values with insert_at_path in item order. All items share
 * one PaddingBudget, so a later item can fail because earlier ones used up the padding. The first
 * refusal stops everything, and parse_api_inputs turns its message into the CLI error with the
 * syntax hint.
 */
#include "public_api/request_items.h"

#include <limits>

#include <fmt/format.h>

#include "error/cli_error.h"
#include "json/read_value.h"
#include "json/value_writer.h"

namespace brv::public_api {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Key characters end a bare or dotted key at the next ".", ":", "=" or "[", so "a.b[0]" splits
// into three segments; the bracketed "[key]" form is not bound by this.
bool is_key_char(char c) { return c != '.' && c != ':' && c != '=' && c != '['; }

bool is_header_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '-' || c == '_';
}

// Reads the digits at `pos` (at least one) as a number that saturates at the
// largest 64-bit value; advances `pos`.
std::optional<std::uint64_t> read_digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  while (pos < text.size() && is_digit(text[pos])) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[pos] - '0');
    // Saturating instead of wrapping keeps a huge index from coming out small: twenty nines give
    // the 64-bit maximum, which checked_body_path then refuses as larger than kMaxBodyArrayIndex.
    value = (value > (kMax - digit) / 10) ? kMax : value * 10 + digit;
    ++pos;
  }
  // When no digit is read, `pos` is left where it was, so the caller can try its next form.
  if (pos == start) return std::nullopt;
  return value;
}

std::size_t key_run(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && is_key_char(text[end])) ++end;
  return end;
}

// One segment at `pos`, trying the forms in their fixed order.
std::optional<PathSegment> parse_path_segment(std::string_view text, std::size_t& pos) {
  // Digit forms come before key forms, so "[12]" and ".12" are indexes while "[a1]" and ".a1" are
  // keys. ".5x" is read as index 5, leaving "x" as the next, bare key. Each form works on a copy
  // `p` and moves `pos` only on success, so a failed form leaves the position for the next one.
  const std::size_t n = text.size();
  // "[digits]"
  if (pos < n && text[pos] == '[') {
    std::size_t p = pos + 1;
    if (auto number = read_digits(text, p); number && p < n && text[p] == ']') {
      pos = p + 1;
      return PathIndex{*number};
    }
  }
  // ".digits"
  if (pos < n && text[pos] == '.') {
    std::size_t p = pos + 1;
    if (auto number = read_digits(text, p)) {
      pos = p;
      return PathIndex{*number};
    }
  }
  // "digits"
  {
    std::size_t p = pos;
    if (auto number = read_digits(text, p)) {
      pos = p;
      return PathIndex{*number};
    }
  }
  // "[key]"
  if (pos < n && text[pos] == '[') {
    const std::size_t close = text.find(']', pos + 1);
    // The test close > pos + 1 keeps "[]" out of this form and leaves it to the append form below;
    // the name runs to the first "]", so "[b.c]" is the single key "b.c".
    if (close != std::string_view::npos && close > pos + 1) {
      std::string name(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      return PathKey{std::move(name)};
    }
  }
  // ".key"
  if (pos < n && text[pos] == '.') {
    const std::size_t end = key_run(text, pos + 1);
    if (end > pos + 1) {
      std::string name(text.substr(pos + 1, end - pos - 1));
      pos = end;
      return PathKey{std::move(name)};
    }
  }
  // "key"
  {
    const std::size_t end = key_run(text, pos);
    if (end > pos) {
      std::string name(text.substr(pos, end - pos));
      pos = end;
      return PathKey{std::move(name)};
    }
  }
  // "[]"
  if (pos + 1 < n && text[pos] == '[' && text[pos + 1] == ']') {
    pos += 2;
    return PathAppend{};
  }
  // A trailing "." or an unmatched "[", as in "a." or "a[", matches no form and makes the whole
  // path fail.
  return std::nullopt;
}

ItemRefusal unexpected(std::string_view item) { return {fmt::format("unexpected input: {}", item)}; }

// A body path within the limits of this module, or the message saying which
// limit it passes.
ItemResult<BodyPath> checked_body_path(std::string_view text, std::string_view item) {
  // An unparseable path is reported with the whole item, not only its path part.
  std::optional<BodyPath> path = parse_body_path(text);
  if (!path) return unexpected(item);
  if (path->size() > kMaxBodyPathSegments) {
    return ItemRefusal{
        fmt::format("body path in {} is nested too deeply (at most {} levels)", item, kMaxBodyPathSegments)};
  }
  for (const PathSegment& segment : *path) {
    if (const auto* index = std::get_if<PathIndex>(&segment); index && index->index > kMaxBodyArrayIndex) {
      return ItemRefusal{fmt::format("array index in {} is too large (at most {})", item, kMaxBodyArrayIndex)};
    }
  }
  return std::move(*path);
}

std::string_view type_name(const nlohmann::json& value) {
  if (value.is_boolean()) return "bool";
  if (value.is_number()) return "number";
  if (value.is_string()) return "string";
  if (value.is_array()) return "array";
  // Null never reaches this point, because insert_at_path turns a null into an object or array
  // before testing the kind; the fallback therefore names only objects.
  return "object";
}

std::string access_failure(std::string_view what, const nlohmann::json& value) {
  return fmt::format("attempted to access {} ({}): {}", what, type_name(value), json::to_compact_text(value));
}

}  // namespace

std::optional<BodyPath> parse_body_path(std::string_view text) {
  BodyPath path;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::optional<PathSegment> segment = parse_path_segment(text, pos);
    if (!segment) return std::nullopt;
    path.push_back(std::move(*segment));
  }
  // An empty text gives no segments and is refused, so "=x" and ":=1" are not body items.
  if (path.empty()) return std::nullopt;
  return path;
}

ItemResult<RequestItem> parse_request_item(std::string_view item) {
  // The separators are tried in this order, so "a:=1" is a JSON body item rather than header "a"
  // with the value "=1", and "x==a:b" is a query pair rather than a header.
  if (const std::size_t at = item.find(":="); at != std::string_view::npos) {
    ItemResult<BodyPath> path = checked_body_path(item.substr(0, at), item);
    if (!path) return std::move(path).error();
    json::ReadResult<nlohmann::json> value = json::parse_value(item.substr(at + 2), json::Input::Text);
    if (!value) return ItemRefusal{fmt::format("invalid JSON value in {}: {}", item, value.error().text())};
    return RequestItem{BodyItem{std::move(path).value(), std::move(value).value()}};
  }
  if (const std::size_t at = item.find("=="); at != std::string_view::npos) {
    const std::string_view name = item.substr(0, at);
    // The name must be non-empty and hold no "=", so "a=b==c" is refused instead of being read as
    // a body item.
    if (name.empty() || name.find('=') != std::string_view::npos) return unexpected(item);
    return RequestItem{QueryItem{std::string(name), std::string(item.substr(at + 2))}};
  }
  if (const std::size_t at = item.find(':'); at != std::string_view::npos) {
    const std::string_view name = item.substr(0, at);
    if (name.empty()) return unexpected(item);
    // Header names take only ASCII letters, digits, "-" and "_"; any other character, a space
    // included, refuses the item.
    for (char c : name) {
      if (!is_header_name_char(c)) return unexpected(item);
    }
    return RequestItem{HeaderItem{std::string(name), std::string(item.substr(at + 1))}};
  }
  if (const std::size_t at = item.find('='); at != std::string_view::npos) {
    ItemResult<BodyPath> path = checked_body_path(item.substr(0, at), item);
    if (!path) return std::move(path).error();
    // The text after "=" is always a JSON string: "n=5" stores "5", while "n:=5" parses to the
    // number 5.
    return RequestItem{BodyItem{std::move(path).value(), nlohmann::json(std::string(item.substr(at + 1)))}};
  }
  return unexpected(item);
}

ItemResult<void> insert_at_path(nlohmann::json& target, const BodyPath& path, nlohmann::json value,
                                PaddingBudget& budget) {
  nlohmann::json* current = &target;
  for (const PathSegment& segment : path) {
    if (const auto* key = std::get_if<PathKey>(&segment)) {
      // A null, whether a fresh body or an unset field, takes the kind the segment asks for: an
      // object for a key, an array for an index or an append. A value that already has another
      // kind is refused with its type and compact text; for example, "a=x" followed by "a[0]=y" is
      // refused as an index of a string.
      if (current->is_null()) *current = nlohmann::json::object();
      if (!current->is_object()) return ItemRefusal{access_failure("key of non-object", *current)};
      current = &(*current)[key->name];
    } else if (const auto* index = std::get_if<PathIndex>(&segment)) {
      if (current->is_null()) *current = nlohmann::json::array();
      if (!current->is_array()) return ItemRefusal{access_failure("index of non-array", *current)};
      // Each index is bounded when its item is read, and the padding of all
      // items together by the budget.
      const std::size_t at = static_cast<std::size_t>(index->index);
      if (current->size() <= at) {
        // Padding is charged including the slot itself. Index 3 on an empty array adds 4 elements
        // and takes 4 from the budget, while an index already inside the array costs nothing.
        const std::size_t added = at + 1 - current->size();
        if (added > budget.left) {
          return ItemRefusal{
              fmt::format("array indexes pad the body with more than {} null elements in all", budget.limit)};
        }
        budget.left -= added;
        while (current->size() <= at) current->push_back(nullptr);
      }
      current = &(*current)[at];
    } else {
      if (current->is_null()) *current = nlohmann::json::array();
      if (!current->is_array()) return ItemRefusal{access_failure("end of non-array", *current)};
      // Append pushes a null and descends into it without touching the budget, so "a[]=1" given
      // twice produces [1, 1].
      current->push_back(nullptr);
      current = &current->back();
    }
  }
  *current = std::move(value);
  return {};
}

ItemResult<void> insert_body_field(std::optional<nlohmann::json>& body, const BodyPath& path, nlohmann::json value,
                                   PaddingBudget& budget) {
  if (!body) body.emplace(nullptr);
  return insert_at_path(*body, path, std::move(value), budget);
}

ItemResult<InlineInputs> parse_inline_inputs(const std::vector<std::string>& items, std::size_t max_padding) {
  InlineInputs inputs;
  // The budget is shared by every item: under the default limit, ten items each naming index 99999
  // of a different empty array use all of it, and an eleventh such item is refused.
  PaddingBudget padding{max_padding};
  for (const std::string& text : items) {
    ItemResult<RequestItem> parsed = parse_request_item(text);
    if (!parsed) return std::move(parsed).error();
    RequestItem& item = *parsed;
    if (auto* header = std::get_if<HeaderItem>(&item)) {
      inputs.headers.emplace_back(std::move(header->name), std::move(header->value));
    } else if (auto* query = std::get_if<QueryItem>(&item)) {
      inputs.query.emplace_back(std::move(query->name), std::move(query->value));
    } else {
      auto& body = std::get<BodyItem>(item);
      ItemResult<void> placed = insert_body_field(inputs.body, body.path, std::move(body.value), padding);
      if (!placed) return std::move(placed).error();
    }
  }
  return inputs;
}

Result<InlineInputs> parse_api_inputs(const std::vector<std::string>& items, std::size_t max_padding) {
  ItemResult<InlineInputs> inputs = parse_inline_inputs(items, max_padding);
  if (!inputs) {
    return error::api_error_with_hint(fmt::format("Failed to parse inline request input: {}", inputs.error().message),
                                      "Use `Header:Value`, `name==value`, `path=value`, or `path:=json`.");
  }
  return std::move(inputs).value();
}

}  // namespace brv::public_api
