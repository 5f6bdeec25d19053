#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/read_error.h"
#include "json/reader.h"

namespace brv::json {

// A JSON value set aside while reading, before it is known what it should
// become (the body of a tagged enumeration), or taken from a value already
// parsed. Numbers keep the kind the text gave them; object members keep
// their text order, a repeated key included.
struct ContentMember;

struct Content {
  enum class Kind { Null, Bool, U64, I64, F64, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string string;
  std::vector<Content> items;                              // Array
  std::vector<ContentMember> members;                      // Object
};

struct ContentMember {
  std::string key;
  Content value;
};

// The description of `content` in "invalid type: {}, expected {}".
std::string describe(const Content& content);

// Reads the next value whole into `out`.
ReadStatus read_content(Reader& reader, Content& out);

}  // namespace brv::json
