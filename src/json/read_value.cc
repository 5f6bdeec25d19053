/*
 * Builds nlohmann::json trees from the strict Reader, and converts between those trees and
 * Content. read_value switches on the peeked token and calls itself for each element or member.
 * Nesting is therefore bounded by the open-container limit that begin_array and begin_object
 * enforce. parse_value adds the check that nothing but whitespace follows the one value. The
 * Content conversions map kinds one to one, except that non-negative signed integers become U64
 * and discarded or binary values become Null.
 */
#include "json/read_value.h"

#include <nlohmann/json.hpp>

namespace brv::json {

ReadStatus read_value(Reader& reader, nlohmann::json& out) {
  using Token = Reader::Token;
  switch (reader.peek_token()) {
    case Token::Null:
      out = nullptr;
      return reader.read_null();
    case Token::True:
    case Token::False: {
      bool b = false;
      BRV_TRY_STATUS(reader.read_bool(b));
      out = b;
      return {};
    }
    case Token::Number: {
      Number n;
      BRV_TRY_STATUS(reader.read_number(n, "a number"));
      switch (n.kind) {
        // Each Number kind keeps its own JSON number type, so 18446744073709551615 stays unsigned
        // and -1 stays signed.
        case Number::Kind::U64: out = n.u; break;
        case Number::Kind::I64: out = n.i; break;
        case Number::Kind::F64: out = n.f; break;
      }
      return {};
    }
    case Token::String: {
      std::string s;
      BRV_TRY_STATUS(reader.read_string(s));
      out = std::move(s);
      return {};
    }
    case Token::Array: {
      // out is reset before anything is read; an error partway leaves the partially built array or
      // object in out.
      out = nlohmann::json::array();
      BRV_TRY_STATUS(reader.begin_array("a sequence"));
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.next_element(has));
        if (!has) return {};
        nlohmann::json element;
        // Recursion depth follows the text's nesting; begin_array and begin_object fail before it
        // passes the reader's container limit.
        BRV_TRY_STATUS(read_value(reader, element));
        out.push_back(std::move(element));
      }
    }
    case Token::Object: {
      out = nlohmann::json::object();
      BRV_TRY_STATUS(reader.begin_object("a map"));
      std::string key;
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.next_key(has, key));
        if (!has) return {};
        nlohmann::json member;
        BRV_TRY_STATUS(read_value(reader, member));
        // operator[] replaces an earlier member with the same key, so {"a":1,"a":2} reads as
        // {"a":2}.
        out[key] = std::move(member);
      }
    }
    case Token::End:
    case Token::Invalid:
      // These fall through to invalid_type_here, which reports end of input or the unexpected byte
      // with its position.
      break;
  }
  return reader.invalid_type_here("any value");
}

ReadResult<nlohmann::json> parse_value(std::string_view text, Input input) {
  Reader reader(text, input);
  nlohmann::json out;
  BRV_TRY_STATUS(read_value(reader, out));
  // Without this, "1 2" would read as 1; finish fails it with trailing characters at the 2.
  BRV_TRY_STATUS(reader.finish());
  return out;
}

nlohmann::json value_from_content(const Content& content) {
  switch (content.kind) {
    case Content::Kind::Null: return nullptr;
    case Content::Kind::Bool: return content.boolean;
    case Content::Kind::U64: return content.u;
    case Content::Kind::I64: return content.i;
    case Content::Kind::F64: return content.f;
    case Content::Kind::String: return content.string;
    case Content::Kind::Array: {
      nlohmann::json out = nlohmann::json::array();
      for (const Content& item : content.items) out.push_back(value_from_content(item));
      return out;
    }
    case Content::Kind::Object: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [key, value] : content.members) out[key] = value_from_content(value);
      return out;
    }
  }
  // Reached only for a kind outside the enumeration.
  return nullptr;
}

Content content_from_value(const nlohmann::json& value) {
  Content out;
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out.kind = Content::Kind::Null;
      break;
    case nlohmann::json::value_t::boolean:
      out.kind = Content::Kind::Bool;
      out.boolean = value.get<bool>();
      break;
    case nlohmann::json::value_t::number_unsigned:
      out.kind = Content::Kind::U64;
      out.u = value.get<std::uint64_t>();
      break;
    case nlohmann::json::value_t::number_integer: {
      std::int64_t i = value.get<std::int64_t>();
      // Non-negative signed integers are classified as U64, as parse_number labels integers
      // without a minus sign, so 5 gets one Content kind however nlohmann stored it.
      if (i >= 0) {
        out.kind = Content::Kind::U64;
        out.u = static_cast<std::uint64_t>(i);
      } else {
        out.kind = Content::Kind::I64;
        out.i = i;
      }
      break;
    }
    case nlohmann::json::value_t::number_float:
      out.kind = Content::Kind::F64;
      out.f = value.get<double>();
      break;
    case nlohmann::json::value_t::string:
      out.kind = Content::Kind::String;
      out.string = value.get_ref<const std::string&>();
      break;
    case nlohmann::json::value_t::array:
      out.kind = Content::Kind::Array;
      out.items.reserve(value.size());
      for (const auto& item : value) out.items.push_back(content_from_value(item));
      break;
    case nlohmann::json::value_t::object:
      out.kind = Content::Kind::Object;
      out.members.reserve(value.size());
      // items() walks members in the object's own order, which for nlohmann::json's default map is
      // sorted by key.
      for (const auto& [key, item] : value.items()) out.members.push_back({key, content_from_value(item)});
      break;
    // Binary values map to Null, like discarded ones.
    case nlohmann::json::value_t::binary:
      out.kind = Content::Kind::Null;
      break;
  }
  return out;
}

}  // namespace brv::json
