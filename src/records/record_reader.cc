/*
 * Reads JSON into records, enums, tagged enumerations and containers, steered by the type tables
 * that the record headers declare. There are two routes. read_from_reader walks JSON text token by
 * token through json::Reader. read_from_content walks a tree that is already built: either content
 * set aside during a read, or a parsed nlohmann::json value. Tagged enumerations join the two
 * routes: the tag is read from the text, the rest is set aside as Content, and the chosen variant
 * is then read from that tree. Objects match members to fields by name and arrays match elements
 * to readable fields by position; missing, duplicate and unknown members each end with their own
 * message.
 */
#include "records/record_reader.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/read_content.h"
#include "json/read_value.h"

namespace brv::records {

namespace {

using json::Content;
using json::ReadError;
using json::Reader;
using json::ReadStatus;
using Token = json::Reader::Token;
namespace msg = json::msg;
namespace found = json::found;

// Returned by find_field when no readable field matches the key.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ---- Names used in messages -------------------------------------------------

std::string int_name(const TypeDesc& type) {
  // Names an integer member by its sign and bit width, e.g. a signed 4-byte member gives "i32" and
  // an unsigned 8-byte one gives "u64".
  return fmt::format("{}{}", type.is_signed ? 'i' : 'u', type.int_size * 8);
}

// These three texts name the expected kind in messages, e.g. "struct TableSummary".
std::string record_text(const RecordDesc& desc) { return fmt::format("struct {}", desc.name); }

std::string variant_text(const TaggedDesc& tagged, const VariantDesc& variant) {
  return fmt::format("struct variant {}::{}", tagged.name, variant.name);
}

std::string tagged_text(const TaggedDesc& tagged) {
  return fmt::format("internally tagged enum {}", tagged.name);
}

std::vector<std::string_view> enum_names(const EnumDesc& desc) {
  // Copies the enum's words in table order, to list the expected values in an unknown-variant
  // message.
  return std::vector<std::string_view>(desc.names.begin(), desc.names.end());
}

std::vector<std::string_view> tag_names(const TaggedDesc& desc) {
  std::vector<std::string_view> out;
  // The tags in table order, listed as the expected values when a tag is unknown.
  for (const VariantDesc& v : desc.variants) out.push_back(v.tag);
  return out;
}

// Fields that take part in reading (a tag entry or a skipped member does not).
bool readable(const Field& field) { return !field.is_tag() && field.read != Read::Skip; }

// The element count the array form expects. Tag entries and skipped fields are not counted.
std::size_t readable_count(const RecordDesc& desc) {
  std::size_t n = 0;
  for (const Field& f : desc.fields) n += readable(f) ? 1 : 0;
  return n;
}

// Only readable names are offered, so an unknown-field message never suggests a tag entry or a
// skipped member.
std::vector<std::string_view> field_names(const RecordDesc& desc) {
  std::vector<std::string_view> out;
  for (const Field& f : desc.fields) {
    if (readable(f)) out.push_back(f.name);
  }
  return out;
}

// A linear search in table order; the first readable field whose matches() accepts the key wins.
std::size_t find_field(const RecordDesc& desc, std::string_view key) {
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    if (readable(desc.fields[i]) && desc.fields[i].matches(key)) return i;
  }
  return kNone;
}

// Tags are compared byte for byte; the first variant whose tag is equal wins.
std::optional<std::size_t> find_tag(const TaggedDesc& desc, std::string_view text) {
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    if (desc.variants[i].tag == text) return i;
  }
  return std::nullopt;
}

// After the members of an object: the first required field not seen fails.
ReadStatus finish_missing(const RecordDesc& desc, const std::vector<bool>& seen, void* out) {
  // Walks the fields in table order, so when several required fields are missing the message names
  // the first one listed.
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    const Field& f = desc.fields[i];
    if (!readable(f) || seen[i]) continue;
    if (f.read == Read::Required) return ReadError(msg::missing_field(f.name));
    // An unseen member read as Optional is reset, so no value from before the read survives. A
    // Read::Default member is left untouched and keeps what it held.
    if (f.read == Read::Optional && f.type->kind == Kind::Optional) f.type->optional->reset(f.get(out));
  }
  return {};
}

// The array form ran out at field position `position`: defaulted fields may
// be left off, any other fails.
ReadStatus finish_short_array(const RecordDesc& desc, std::size_t from_field, std::size_t position,
                              std::string_view kind_text) {
  // Starts at the field where the array ran out. For example, a seven-element TablePlanResponse
  // runs out at "destructive", which is not Default, so the read fails with length 7 against 8
  // elements.
  for (std::size_t i = from_field; i < desc.fields.size(); ++i) {
    const Field& f = desc.fields[i];
    if (!readable(f)) continue;
    if (f.read != Read::Default) {
      return ReadError(msg::invalid_length(position, msg::with_elements(kind_text, readable_count(desc))));
    }
    ++position;
  }
  return {};
}

// ---- Integers -----------------------------------------------------------------

// Stores `n` into an integer member, or gives the message (without position).
std::optional<std::string> store_int(const TypeDesc& type, void* out, const json::Number& n) {
  const std::string name = int_name(type);
  // The member's width in bits, e.g. 8 for a one-byte member.
  const unsigned bits = type.int_size * 8u;
  // A float never goes into an integer member, even one like 3.0. That is reported as a wrong
  // type, not a value out of range.
  if (n.kind == json::Number::Kind::F64) return msg::invalid_type(json::describe(n), name);
  if (!type.is_signed) {
    // Shifting by 64 is undefined, so 64-bit members take UINT64_MAX directly. A 2-byte member
    // gets 65535.
    const std::uint64_t max = bits >= 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
    // A number held as I64 is refused for an unsigned member whatever its value.
    if (n.kind == json::Number::Kind::I64 || n.u > max) return msg::invalid_value(json::describe(n), name);
    set_unsigned(type, out, n.u);
    return std::nullopt;
  }
  // For example, a 1-byte member gets max 127 and min -128. A 64-bit member uses INT64_MAX so the
  // shift never reaches the sign bit.
  const std::int64_t max = bits >= 64 ? INT64_MAX : (std::int64_t{1} << (bits - 1)) - 1;
  const std::int64_t min = -max - 1;
  // A U64 number can only exceed the top of the range, so only max is checked before the cast.
  if (n.kind == json::Number::Kind::U64) {
    if (n.u > static_cast<std::uint64_t>(max)) return msg::invalid_value(json::describe(n), name);
    set_signed(type, out, static_cast<std::int64_t>(n.u));
    return std::nullopt;
  }
  if (n.i < min) return msg::invalid_value(json::describe(n), name);
  set_signed(type, out, n.i);
  return std::nullopt;
}

// Converts tree content into the same Number the text reader produces, so store_int serves both
// routes. Content that is not a number returns false.
bool number_of(const Content& c, json::Number& n) {
  switch (c.kind) {
    case Content::Kind::U64: n.kind = json::Number::Kind::U64; n.u = c.u; return true;
    case Content::Kind::I64: n.kind = json::Number::Kind::I64; n.i = c.i; return true;
    case Content::Kind::F64: n.kind = json::Number::Kind::F64; n.f = c.f; return true;
    default: return false;
  }
}

// ---- Reading from JSON text ---------------------------------------------------------

ReadStatus record_from_reader(Reader& r, const RecordDesc& desc, void* out);
ReadStatus tagged_from_reader(Reader& r, const TaggedDesc& desc, void* out);
ReadStatus record_from_content(const Content& c, const RecordDesc& desc, void* out, std::string_view kind_text,
                               TreeMode mode);

// Accepts an enum as a bare string, e.g. "active", or as a one-entry object whose value is null,
// e.g. {"active": null}. The word is looked up before the colon, so an unknown word fails at the
// word itself.
ReadStatus enum_from_reader(Reader& r, const TypeDesc& type, void* out) {
  const EnumDesc& desc = type.enumeration();
  switch (r.peek_token()) {
    case Token::String: {
      std::string text;
      BRV_TRY_STATUS(r.read_string(text));
      auto position = desc.find(text);
      if (!position) return r.error(unknown_variant_message(desc, text));
      type.enum_set(out, *position);
      return {};
    }
    case Token::Object: {
      BRV_TRY_STATUS(r.begin_object("enum"));
      std::string text;
      BRV_TRY_STATUS(r.read_string(text, "variant identifier"));
      auto position = desc.find(text);
      if (!position) return r.error(unknown_variant_message(desc, text));
      BRV_TRY_STATUS(r.expect_colon());
      BRV_TRY_STATUS(r.read_null("unit"));
      BRV_TRY_STATUS(r.end_single_entry_object());
      type.enum_set(out, *position);
      return {};
    }
    // The input ended where a value was due.
    case Token::End: return r.invalid_type_here("enum");  // end of input
    default: return r.error_at_next(msg::kExpectedValue);
  }
}

// The list is cleared before the first element, so the elements read replace what the member held
// rather than adding to it. Each element is appended and then read in place.
ReadStatus list_from_reader(Reader& r, const TypeDesc& type, void* out) {
  BRV_TRY_STATUS(r.begin_array("a sequence"));
  type.list->clear(out);
  for (;;) {
    bool has = false;
    BRV_TRY_STATUS(r.next_element(has));
    if (!has) return {};
    BRV_TRY_STATUS(read_from_reader(r, *type.element, type.list->append(out)));
  }
}

// Cleared first; each key's entry is made by assign_default and then read in place.
ReadStatus map_from_reader(Reader& r, const TypeDesc& type, void* out) {
  BRV_TRY_STATUS(r.begin_object("a map"));
  type.map->clear(out);
  std::string key;
  for (;;) {
    bool has = false;
    BRV_TRY_STATUS(r.next_key(has, key));
    if (!has) return {};
    BRV_TRY_STATUS(read_from_reader(r, *type.element, type.map->assign_default(out, key)));
  }
}

// seen is indexed like desc.fields. Tag entries and skipped fields keep their slots but are never
// marked.
ReadStatus record_object_from_reader(Reader& r, const RecordDesc& desc, void* out) {
  BRV_TRY_STATUS(r.begin_object(record_text(desc)));
  std::vector<bool> seen(desc.fields.size(), false);
  std::string key;
  for (;;) {
    bool has = false;
    BRV_TRY_STATUS(r.next_key(has, key));
    if (!has) break;
    const std::size_t i = find_field(desc, key);
    if (i == kNone) {
      // A record that denies unknown members fails and lists its readable fields; any other record
      // skips the value.
      if (desc.deny_unknown) return r.error_after_key(msg::unknown_field(key, field_names(desc)));
      // An unknown member's value must be well-formed JSON but may nest to
      // any depth: only the fields read count towards the limit.
      BRV_TRY_STATUS(r.skip_value(Reader::SkipDepth::Unlimited));
      continue;
    }
    const Field& f = desc.fields[i];
    // A repeated member fails instead of overwriting the first value read.
    if (seen[i]) return r.error_after_key(msg::duplicate_field(f.name));
    seen[i] = true;
    BRV_TRY_STATUS(read_from_reader(r, *f.type, f.get(out)));
  }
  // Missing-field checks run only after the closing brace, so members may come in any order.
  return finish_missing(desc, seen, out);
}

// Elements fill the readable fields in table order. Running short goes to finish_short_array, and
// whatever follows the last field's element is left to end_array_exact.
ReadStatus record_array_from_reader(Reader& r, const RecordDesc& desc, void* out) {
  const std::string kind = record_text(desc);
  BRV_TRY_STATUS(r.begin_array(kind));
  std::size_t position = 0;
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    const Field& f = desc.fields[i];
    if (!readable(f)) continue;
    bool has = false;
    BRV_TRY_STATUS(r.next_element(has));
    if (!has) return finish_short_array(desc, i, position, kind);
    BRV_TRY_STATUS(read_from_reader(r, *f.type, f.get(out)));
    ++position;
  }
  return r.end_array_exact();
}

// A record may come as an object or as an array of its readable fields. Anything else is a type
// error naming the struct.
ReadStatus record_from_reader(Reader& r, const RecordDesc& desc, void* out) {
  ReadStatus status;
  switch (r.peek_token()) {
    case Token::Object: status = record_object_from_reader(r, desc, out); break;
    case Token::Array: status = record_array_from_reader(r, desc, out); break;
    default: return r.invalid_type_here(record_text(desc));
  }
  // Errors found in set-aside content get the position where reading stopped.
  if (!status) return r.fix(std::move(status).error());
  return status;
}

// First pass of a tagged enumeration: the tag is picked out and everything
// else set aside; the second pass reads the chosen variant from that.
ReadStatus tagged_from_reader(Reader& r, const TaggedDesc& desc, void* out) {
  const std::string kind = tagged_text(desc);
  std::optional<std::size_t> chosen;
  Content body;
  // Resolves the tag text to a variant index. An unknown tag fails and lists every tag.
  auto read_tag = [&]() -> ReadStatus {
    std::string text;
    BRV_TRY_STATUS(r.read_string(text, "variant identifier"));
    chosen = find_tag(desc, text);
    if (!chosen) return r.error(msg::unknown_variant(text, tag_names(desc)));
    return {};
  };
  switch (r.peek_token()) {
    case Token::Object: {
      BRV_TRY_STATUS(r.begin_object(kind));
      body.kind = Content::Kind::Object;
      std::string key;
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(r.next_key(has, key));
        if (!has) break;
        // The tag may come anywhere among the members, e.g. {"id":"x","type":"ravo"}. Members
        // before it must be set aside because the variant is not yet known.
        if (key == desc.tag_key) {
          // A second tag member fails even if it names the same variant.
          if (chosen) return r.error_after_key(msg::duplicate_field(desc.tag_key));
          BRV_TRY_STATUS(read_tag());
          continue;
        }
        // The member is pushed first and then read in place into the vector's last element.
        body.members.push_back({key, Content{}});
        BRV_TRY_STATUS(json::read_content(r, body.members.back().value));
      }
      // Without a tag no variant can be chosen, so the read fails even when the other members were
      // well formed.
      if (!chosen) return r.error(msg::missing_field(desc.tag_key));
      break;
    }
    case Token::Array: {
      BRV_TRY_STATUS(r.begin_array(kind));
      body.kind = Content::Kind::Array;
      bool has = false;
      BRV_TRY_STATUS(r.next_element(has));
      // In the array form the first element is the tag, e.g. ["ravo", ...], and the remaining
      // elements are the variant's fields in order.
      if (!has) return r.error(msg::missing_field(desc.tag_key));
      BRV_TRY_STATUS(read_tag());
      for (;;) {
        BRV_TRY_STATUS(r.next_element(has));
        if (!has) break;
        body.items.emplace_back();
        BRV_TRY_STATUS(json::read_content(r, body.items.back()));
      }
      break;
    }
    default: return r.invalid_type_here(kind);
  }
  // desc.emplace switches the variant to the chosen alternative and gives its storage. The body is
  // read in SetAside mode, so an extra-element message uses the sequence wording.
  const VariantDesc& variant = desc.variants[*chosen];
  return record_from_content(body, variant.record(), desc.emplace(out, *chosen), variant_text(desc, variant),
                             TreeMode::SetAside);
}

// ---- Reading from a tree (set-aside content or a parsed value) -------------------------

ReadStatus enum_from_content(const Content& c, const TypeDesc& type, void* out) {
  const EnumDesc& desc = type.enumeration();
  const std::string* text = nullptr;
  if (c.kind == Content::Kind::String) {
    text = &c.string;
  } else if (c.kind == Content::Kind::Object) {
    if (c.members.size() != 1) return ReadError(msg::invalid_value(found::kMap, "map with a single key"));
    text = &c.members[0].key;
  } else {
    return ReadError(msg::invalid_type(json::describe(c), "string or map"));
  }
  auto position = desc.find(*text);
  // The word is checked before the value, so {"bogus": 1} reports the unknown word rather than the
  // non-null value.
  if (!position) return ReadError(unknown_variant_message(desc, *text));
  if (c.kind == Content::Kind::Object && c.members[0].value.kind != Content::Kind::Null) {
    return ReadError(msg::invalid_type(json::describe(c.members[0].value), "unit"));
  }
  type.enum_set(out, *position);
  return {};
}

// Follows the same rules as the text route. An unknown member that is allowed is simply passed
// over, since it is already parsed.
ReadStatus record_from_content(const Content& c, const RecordDesc& desc, void* out, std::string_view kind_text,
                               TreeMode mode) {
  if (c.kind == Content::Kind::Object) {
    std::vector<bool> seen(desc.fields.size(), false);
    for (const auto& [key, value] : c.members) {
      const std::size_t i = find_field(desc, key);
      if (i == kNone) {
        if (desc.deny_unknown) return ReadError(msg::unknown_field(key, field_names(desc)));
        continue;
      }
      const Field& f = desc.fields[i];
      if (seen[i]) return ReadError(msg::duplicate_field(f.name));
      seen[i] = true;
      BRV_TRY_STATUS(read_from_content(value, *f.type, f.get(out), mode));
    }
    return finish_missing(desc, seen, out);
  }
  if (c.kind == Content::Kind::Array) {
    const std::size_t count = readable_count(desc);
    std::size_t position = 0;
    for (std::size_t i = 0; i < desc.fields.size(); ++i) {
      const Field& f = desc.fields[i];
      if (!readable(f)) continue;
      // Running out is allowed only while the remaining fields are Default; the first field of any
      // other kind fails with a length message.
      if (position >= c.items.size()) {
        if (f.read == Read::Default) {
          ++position;
          continue;
        }
        return ReadError(msg::invalid_length(position, msg::with_elements(kind_text, count)));
      }
      BRV_TRY_STATUS(read_from_content(c.items[position], *f.type, f.get(out), mode));
      ++position;
    }
    // Extra elements are checked only after every field is read, so a field error is reported
    // first. For example, four items for three fields fail with length 4.
    if (c.items.size() > count) {
      return ReadError(msg::invalid_length(
          c.items.size(), mode == TreeMode::SetAside ? msg::elements_in_sequence(count)
                                                     : std::string(msg::kFewerElementsInArray)));
    }
    return {};
  }
  return ReadError(msg::invalid_type(json::describe(c), kind_text));
}

// The tree version of tagged_from_reader. It builds a new body holding copies of every member
// except the tag, or of every element after the first, and reads the chosen variant from that
// body.
ReadStatus tagged_from_content(const Content& c, const TaggedDesc& desc, void* out) {
  std::optional<std::size_t> chosen;
  auto read_tag = [&](const Content& tag) -> ReadStatus {
    if (tag.kind != Content::Kind::String) {
      return ReadError(msg::invalid_type(json::describe(tag), "variant identifier"));
    }
    chosen = find_tag(desc, tag.string);
    if (!chosen) return ReadError(msg::unknown_variant(tag.string, tag_names(desc)));
    return {};
  };
  Content body;
  if (c.kind == Content::Kind::Object) {
    body.kind = Content::Kind::Object;
    for (const auto& [key, value] : c.members) {
      if (key == desc.tag_key) {
        if (chosen) return ReadError(msg::duplicate_field(desc.tag_key));
        BRV_TRY_STATUS(read_tag(value));
        continue;
      }
      body.members.push_back({key, value});
    }
    if (!chosen) return ReadError(msg::missing_field(desc.tag_key));
  } else if (c.kind == Content::Kind::Array) {
    if (c.items.empty()) return ReadError(msg::missing_field(desc.tag_key));
    BRV_TRY_STATUS(read_tag(c.items[0]));
    body.kind = Content::Kind::Array;
    body.items.assign(c.items.begin() + 1, c.items.end());
  } else {
    return ReadError(msg::invalid_type(json::describe(c), tagged_text(desc)));
  }
  const VariantDesc& variant = desc.variants[*chosen];
  return record_from_content(body, variant.record(), desc.emplace(out, *chosen), variant_text(desc, variant),
                             TreeMode::SetAside);
}

}  // namespace

// Both routes share this message, so an unknown enum word reads the same from text and from a
// tree, listing every word of the enum.
std::string unknown_variant_message(const EnumDesc& desc, std::string_view text) {
  return msg::unknown_variant(text, enum_names(desc));
}

// Dispatches on the member's kind. out must point to storage of exactly the type that kind stands
// for.
ReadStatus read_from_reader(Reader& r, const TypeDesc& type, void* out) {
  switch (type.kind) {
    case Kind::String: return r.read_string(*static_cast<std::string*>(out));
    // A path is read as a string and then converted; its form is not checked.
    case Kind::Path: {
      std::string text;
      BRV_TRY_STATUS(r.read_string(text));
      *static_cast<std::filesystem::path*>(out) = std::filesystem::path(text);
      return {};
    }
    case Kind::Bool: return r.read_bool(*static_cast<bool*>(out));
    case Kind::Int: {
      json::Number n;
      BRV_TRY_STATUS(r.read_number(n, int_name(type)));
      // The integer is read as a Number first so that range errors can name the member type. For
      // example, 300 into a 1-byte unsigned member fails as an invalid value for "u8".
      if (auto message = store_int(type, out, n)) return r.error(*message);
      return {};
    }
    case Kind::Float: return r.read_f64(*static_cast<double*>(out));
    case Kind::Json: return json::read_value(r, *static_cast<nlohmann::json*>(out));
    case Kind::Enum: return enum_from_reader(r, type, out);
    case Kind::Record: return record_from_reader(r, type.record(), out);
    case Kind::Tagged: return tagged_from_reader(r, type.tagged(), out);
    // null resets the optional; any other value emplaces it and reads the inner type into it. An
    // absent member never reaches here; finish_missing handles it.
    case Kind::Optional: {
      bool was_null = false;
      BRV_TRY_STATUS(r.take_null(was_null));
      if (was_null) {
        type.optional->reset(out);
        return {};
      }
      return read_from_reader(r, *type.element, type.optional->emplace(out));
    }
    // Errors inside a list or map get their position from the reader, as record errors do.
    case Kind::List: {
      ReadStatus status = list_from_reader(r, type, out);
      if (!status) return r.fix(std::move(status).error());
      return status;
    }
    case Kind::Map: {
      ReadStatus status = map_from_reader(r, type, out);
      if (!status) return r.fix(std::move(status).error());
      return status;
    }
  }
  return r.error("unsupported member type");
}

// The tree route: it checks the content's kind itself and gives messages with no position. mode
// only changes the wording of extra-element messages for arrays.
ReadStatus read_from_content(const Content& c, const TypeDesc& type, void* out, TreeMode mode) {
  switch (type.kind) {
    case Kind::String:
    case Kind::Path:
      if (c.kind != Content::Kind::String) return ReadError(msg::invalid_type(json::describe(c), "a string"));
      if (type.kind == Kind::String) {
        *static_cast<std::string*>(out) = c.string;
      } else {
        *static_cast<std::filesystem::path*>(out) = std::filesystem::path(c.string);
      }
      return {};
    case Kind::Bool:
      if (c.kind != Content::Kind::Bool) return ReadError(msg::invalid_type(json::describe(c), "a boolean"));
      *static_cast<bool*>(out) = c.boolean;
      return {};
    case Kind::Int: {
      json::Number n;
      if (!number_of(c, n)) return ReadError(msg::invalid_type(json::describe(c), int_name(type)));
      if (auto message = store_int(type, out, n)) return ReadError(*message);
      return {};
    }
    case Kind::Float: {
      json::Number n;
      if (!number_of(c, n)) return ReadError(msg::invalid_type(json::describe(c), "f64"));
      // Any number kind is accepted, e.g. 5 reads as 5.0. A large U64 value may lose precision
      // when converted to double.
      double& d = *static_cast<double*>(out);
      d = n.kind == json::Number::Kind::U64   ? static_cast<double>(n.u)
          : n.kind == json::Number::Kind::I64 ? static_cast<double>(n.i)
                                              : n.f;
      return {};
    }
    // A Json member takes the whole content as one value, whatever its shape.
    case Kind::Json: *static_cast<nlohmann::json*>(out) = json::value_from_content(c); return {};
    case Kind::Enum: return enum_from_content(c, type, out);
    case Kind::Record: {
      const RecordDesc& desc = type.record();
      return record_from_content(c, desc, out, record_text(desc), mode);
    }
    case Kind::Tagged: return tagged_from_content(c, type.tagged(), out);
    case Kind::Optional:
      if (c.kind == Content::Kind::Null) {
        type.optional->reset(out);
        return {};
      }
      return read_from_content(c, *type.element, type.optional->emplace(out), mode);
    case Kind::List:
      if (c.kind != Content::Kind::Array) return ReadError(msg::invalid_type(json::describe(c), "a sequence"));
      type.list->clear(out);
      // Unlike the text route, each element is read without any position being fixed.
      for (const Content& item : c.items) BRV_TRY_STATUS(read_from_content(item, *type.element, type.list->append(out), mode));
      return {};
    case Kind::Map:
      if (c.kind != Content::Kind::Object) return ReadError(msg::invalid_type(json::describe(c), "a map"));
      type.map->clear(out);
      for (const auto& [key, value] : c.members) {
        BRV_TRY_STATUS(read_from_content(value, *type.element, type.map->assign_default(out, key), mode));
      }
      return {};
  }
  return ReadError("unsupported member type");
}

// Reads the whole text as one value. reader.finish() then judges whatever follows that value, so a
// value that was read can still end in failure there.
ReadStatus read_document(std::string_view text, json::Input input, const TypeDesc& type, void* out) {
  Reader reader(text, input);
  BRV_TRY_STATUS(read_from_reader(reader, type, out));
  return reader.finish();
}

// Converts the parsed value to Content first and reads in Value mode, so extra-element messages
// use the fewer-elements wording.
ReadStatus read_from_value(const nlohmann::json& value, const TypeDesc& type, void* out) {
  return read_from_content(json::content_from_value(value), type, out, TreeMode::Value);
}

}  // namespace brv::records
