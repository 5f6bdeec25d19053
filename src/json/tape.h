#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.h"
#include "json/reader.h"

namespace brv::json {

class Emitter;

// One JSON text read by the strict reader into a flat array of nodes, for
// texts read many times over (the pages of a long listing) where building a
// free-form value per text would cost more than the reading itself. Strings
// and keys are views into the text they were read from; nothing is copied.
//
// Nodes are numbered in text order. A container is followed by its
// contents: an array by its elements, an object by key and value of each
// member; end(i) is the number just past the value at i. The free-form
// reading rules hold for every look-up: an object's members count in
// ascending byte order of their keys, and a key given twice keeps its last
// value.
class Tape {
public:
  using Index = std::size_t;
  static constexpr Index npos = static_cast<Index>(-1);

  enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };

  // Reads `text`, one JSON value with white space around it, with the
  // errors of parse_value. The strings' escapes are decoded in place once
  // the whole text has been read, so `text` is changed and must outlive
  // every use of the tape. A tape can be read into again; it keeps its
  // storage.
  ReadStatus read(std::string& text, Input input);

  Index root() const { return 0; }
  Kind kind(Index i) const { return nodes_[i].kind; }
  bool is(Index i, Kind kind) const { return i != npos && nodes_[i].kind == kind; }
  std::size_t end(Index i) const;

  // The text of a string (or key) node.
  std::string_view string(Index i) const { return {text_ + nodes_[i].a, nodes_[i].b}; }
  const Number& number(Index i) const { return numbers_[nodes_[i].a]; }

  // The elements of an array, in order:
  //   for (Index e = array + 1; e < tape.end(array); e = tape.end(e)) ...
  std::size_t element_count(Index array) const { return nodes_[array].b; }

  // The value of the member `key` of `object` (its last, when given twice);
  // npos when `object` is npos, no object, or has no such member.
  Index find(Index object, std::string_view key) const;

  // The key nodes of an object's members, in ascending byte order of the
  // keys, each key once (its last member), appended to `keys`. The value of
  // the member of key node k is node k + 1.
  void members(Index object, std::vector<Index>& keys) const;

  // Writes the value at i as Emitter::value writes the free-form value that
  // parse_value makes of the same text.
  void write(Emitter& out, Index i) const;
  // Appends the pretty text of the value at i that a pretty TextWriter
  // writes for it inside `depth` open containers, without the writer's
  // calls per token (for long listings).
  void append_pretty(std::string& out, Index i, std::size_t depth) const;

private:
  // String: a offset in the text, b length; `plain` when the text held no
  // escape (so that it is written back as it stands). Number: a index in
  // numbers_. Array and Object: a end(), b the number of elements or members.
  struct Node {
    Kind kind;
    bool plain;
    std::size_t a;
    std::size_t b;
  };

  ReadStatus read_node(Reader& reader);
  class PrettyOut;
  void put_pretty(PrettyOut& out, Index i, std::size_t depth) const;
  void put_string(PrettyOut& out, Index i, std::string_view after = {}) const;
  Index push(Kind kind, std::size_t a = 0, std::size_t b = 0, bool plain = false) {
    if (used_ == nodes_.size()) grow();
    nodes_[used_] = Node{kind, plain, a, b};
    return used_++;
  }
  void grow();

  const char* text_ = nullptr;
  std::vector<Node> nodes_;  // the first used_ are the text's
  std::size_t used_ = 0;
  std::vector<Number> numbers_;
  std::vector<Index> escaped_;          // string nodes whose escapes wait for decoding
  mutable std::vector<Index> ordered_;  // member lists of the objects being written
};

}  // namespace brv::json
