/*
 * Turns the reader's next value into a Content tree by peeking at its token and recursing into
 * arrays and objects, and describes a Content in the words of invalid-type messages.
 */
#include "json/read_content.h"

namespace brv::json {

std::string describe(const Content& content) {
  switch (content.kind) {
    // Arrays and objects are described only by their kind, never by their contents.
    case Content::Kind::Null: return std::string(found::kNull);
    case Content::Kind::Bool: return found::boolean(content.boolean);
    case Content::Kind::U64: return found::integer(content.u);
    case Content::Kind::I64: return found::integer(content.i);
    case Content::Kind::F64: return found::floating(content.f);
    case Content::Kind::String: return found::string(content.string);
    case Content::Kind::Array: return std::string(found::kSequence);
    case Content::Kind::Object: return std::string(found::kMap);
  }
  return {};
}

ReadStatus read_content(Reader& reader, Content& out) {
  using Token = Reader::Token;
  // The token is only peeked at; the matching read call then consumes the value.
  switch (reader.peek_token()) {
    case Token::Null:
      out.kind = Content::Kind::Null;
      return reader.read_null();
    case Token::True:
    case Token::False:
      out.kind = Content::Kind::Bool;
      return reader.read_bool(out.boolean);
    case Token::Number: {
      Number n;
      BRV_TRY_STATUS(reader.read_number(n, "a number"));
      switch (n.kind) {
        case Number::Kind::U64: out.kind = Content::Kind::U64; out.u = n.u; break;
        case Number::Kind::I64: out.kind = Content::Kind::I64; out.i = n.i; break;
        case Number::Kind::F64: out.kind = Content::Kind::F64; out.f = n.f; break;
      }
      return {};
    }
    case Token::String:
      out.kind = Content::Kind::String;
      return reader.read_string(out.string);
    case Token::Array: {
      out.kind = Content::Kind::Array;
      BRV_TRY_STATUS(reader.begin_array("a sequence"));
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.next_element(has));
        // When next_element reports no further element, the array is finished.
        if (!has) return {};
        out.items.emplace_back();
        BRV_TRY_STATUS(read_content(reader, out.items.back()));
      }
    }
    case Token::Object: {
      out.kind = Content::Kind::Object;
      BRV_TRY_STATUS(reader.begin_object("a map"));
      std::string key;
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.next_key(has, key));
        if (!has) return {};
        // The key is copied into the member because the same string is reused for the next key; a
        // repeated key adds another member, keeping text order.
        out.members.push_back({key, Content{}});
        BRV_TRY_STATUS(read_content(reader, out.members.back().value));
      }
    }
    // End of input and an invalid token are reported as a type error expecting any value.
    case Token::End:
    case Token::Invalid:
      break;
  }
  return reader.invalid_type_here("any value");
}

}  // namespace brv::json
