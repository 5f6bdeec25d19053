#include "json/tape.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "json/emitter.h"
#include "json/string_unescape.h"
#include "json/text_writer.h"

namespace brv::json {

void Tape::grow() { nodes_.resize(nodes_.empty() ? 1024 : 2 * nodes_.size()); }

std::size_t Tape::end(Index i) const {
  const Node& node = nodes_[i];
  return node.kind == Kind::Array || node.kind == Kind::Object ? node.a : i + 1;
}

ReadStatus Tape::read(std::string& text, Input input) {
  used_ = 0;
  numbers_.clear();
  escaped_.clear();
  text_ = text.data();
  Reader reader(text, input);
  BRV_TRY_STATUS(read_node(reader));
  BRV_TRY_STATUS(reader.finish());
  // Decoding shortens a string where it stands, so it waits until the
  // reader (whose error positions count the text's lines) is done.
  for (const Index i : escaped_) nodes_[i].b = unescape_in_place(text.data() + nodes_[i].a, nodes_[i].b);
  return {};
}

// The steps of read_value, in the same order, so the same text fails with
// the same error.
ReadStatus Tape::read_node(Reader& reader) {
  auto string_node = [this, &reader](std::size_t begin) -> ReadStatus {
    bool escaped = false;
    BRV_TRY_STATUS(reader.skip_string(escaped));
    const Index i = push(Kind::String, begin, reader.pos_ - 1 - begin, !escaped);
    if (escaped) escaped_.push_back(i);
    return {};
  };
  switch (reader.peek_byte()) {
    case 'n':
      push(Kind::Null);
      ++reader.pos_;
      return reader.parse_literal("ull");
    case 't':
      ++reader.pos_;
      BRV_TRY_STATUS(reader.parse_literal("rue"));
      push(Kind::True);
      return {};
    case 'f':
      ++reader.pos_;
      BRV_TRY_STATUS(reader.parse_literal("alse"));
      push(Kind::False);
      return {};
    case '"':
      return string_node(reader.pos_ + 1);
    case '[': {
      const Index array = push(Kind::Array);
      BRV_TRY_STATUS(reader.open('['));
      std::size_t count = 0;
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.next_element(has));
        if (!has) break;
        BRV_TRY_STATUS(read_node(reader));
        ++count;
      }
      nodes_[array].a = used_;
      nodes_[array].b = count;
      return {};
    }
    case '{': {
      const Index object = push(Kind::Object);
      BRV_TRY_STATUS(reader.open('{'));
      std::size_t count = 0;
      for (;;) {
        bool has = false;
        BRV_TRY_STATUS(reader.before_key(has));
        if (!has) break;
        BRV_TRY_STATUS(string_node(reader.pos_ + 1));
        BRV_TRY_STATUS(reader.after_key());
        BRV_TRY_STATUS(read_node(reader));
        ++count;
      }
      nodes_[object].a = used_;
      nodes_[object].b = count;
      return {};
    }
    default:
      break;
  }
  if (reader.peek_token() == Reader::Token::Number) {
    Number n;
    BRV_TRY_STATUS(reader.parse_number(n));
    numbers_.push_back(n);
    push(Kind::Number, numbers_.size() - 1);
    return {};
  }
  return reader.invalid_type_here("any value");
}

Tape::Index Tape::find(Index object, std::string_view key) const {
  if (!is(object, Kind::Object)) return npos;
  Index found = npos;
  const std::size_t stop = nodes_[object].a;
  for (Index k = object + 1; k < stop; k = end(k + 1)) {
    if (string(k) == key) found = k + 1;
  }
  return found;
}

namespace {

// Byte order of keys, settled by the first bytes where they differ (as
// keys of one object mostly do) without a call to compare.
bool key_before(std::string_view x, std::string_view y) {
  if (!x.empty() && !y.empty() && x[0] != y[0]) {
    return static_cast<unsigned char>(x[0]) < static_cast<unsigned char>(y[0]);
  }
  return x < y;
}

}  // namespace

void Tape::members(Index object, std::vector<Index>& keys) const {
  const std::size_t base = keys.size();
  const std::size_t stop = nodes_[object].a;
  bool ordered = true;
  for (Index k = object + 1; k < stop; k = end(k + 1)) {
    if (ordered && keys.size() > base && !key_before(string(keys.back()), string(k))) ordered = false;
    keys.push_back(k);
  }
  if (ordered) return;
  // By key, a repeated key in text order (the sort keeps the order of
  // equal keys), so that its last member is the one kept. Objects are
  // small as a rule: sorted by insertion.
  const auto first = keys.begin() + static_cast<std::ptrdiff_t>(base);
  const auto key_less = [this](Index x, Index y) { return key_before(string(x), string(y)); };
  if (keys.end() - first <= 16) {
    for (auto at = first + 1; at != keys.end(); ++at) {
      const Index moving = *at;
      auto hole = at;
      for (; hole != first && key_less(moving, *(hole - 1)); --hole) *hole = *(hole - 1);
      *hole = moving;
    }
  } else {
    std::stable_sort(first, keys.end(), key_less);
  }
  auto kept = first;
  for (auto at = first; at != keys.end(); ++at) {
    const auto next = at + 1;
    if (next != keys.end() && string(*next) == string(*at)) continue;
    *kept++ = *at;
  }
  keys.erase(kept, keys.end());
}

void Tape::write(Emitter& out, Index i) const {
  const Node& node = nodes_[i];
  switch (node.kind) {
    case Kind::Null: out.null(); return;
    case Kind::False: out.boolean(false); return;
    case Kind::True: out.boolean(true); return;
    case Kind::Number: {
      const Number& n = numbers_[node.a];
      switch (n.kind) {
        case Number::Kind::U64: out.unsigned_int(n.u); return;
        case Number::Kind::I64: out.signed_int(n.i); return;
        case Number::Kind::F64: out.floating(n.f); return;
      }
      return;
    }
    case Kind::String: out.string(string(i)); return;
    case Kind::Array:
      out.begin_array();
      for (Index e = i + 1; e < node.a; e = end(e)) {
        if (out.failed()) return;
        write(out, e);
      }
      out.end_array();
      return;
    case Kind::Object: {
      out.begin_object();
      const std::size_t base = ordered_.size();
      members(i, ordered_);
      const std::size_t stop = ordered_.size();
      for (std::size_t at = base; at < stop && !out.failed(); ++at) {
        const Index k = ordered_[at];
        out.key(string(k));
        write(out, k + 1);
      }
      ordered_.resize(base);
      if (!out.failed()) out.end_object();
      return;
    }
  }
}

// The pretty text on its way into a string: gathered in a buffer of its
// own, so that each token is a copy into room already there rather than an
// append that checks the string's size.
class Tape::PrettyOut {
public:
  explicit PrettyOut(std::string& out) : out_(out) {}
  ~PrettyOut() { flush(); }
  PrettyOut(const PrettyOut&) = delete;
  PrettyOut& operator=(const PrettyOut&) = delete;

  static constexpr std::size_t kRoom = 16 * 1024;

  // Room for `n` bytes (at most kRoom), to be taken with took().
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (kRoom - used_ < n) flush();
    return buffer_ + used_;
  }
  void took(std::size_t n) { used_ += n; }

  [[gnu::always_inline]] void append(std::string_view text) {
    if (text.size() > kRoom) {
      flush();
      out_.append(text);
      return;
    }
    copy(room(text.size()), text);
    used_ += text.size();
  }

  // A line break and the indent of `depth` levels, as the pretty writer puts them.
  [[gnu::always_inline]] void line_break(std::size_t depth) {
    const std::size_t n = 1 + 2 * depth;
    if (n > kRoom) {
      flush();
      out_ += '\n';
      out_.append(2 * depth, ' ');
      return;
    }
    char* at = room(n);
    at[0] = '\n';
    std::memset(at + 1, ' ', n - 1);
    used_ += n;
  }

  // A JSON string whose text needs no escape (none of '"', '\\' or a
  // control), then `after` (a few bytes).
  [[gnu::always_inline]] void plain_string(std::string_view text, std::string_view after = {}) {
    const std::size_t n = text.size() + 2 + after.size();
    if (n > kRoom) return string(text, after);
    char* at = room(n);
    at[0] = '"';
    at = copy(at + 1, text);
    at[0] = '"';
    copy(at + 1, after);
    used_ += n;
  }

  // A JSON string, then `after` (a few bytes).
  void string(std::string_view text, std::string_view after = {}) {
    const std::size_t most = 6 * text.size() + 2 + after.size();
    if (most > kRoom) {
      flush();
      write_json_string(out_, text);
      out_.append(after);
      return;
    }
    char* at = room(most);
    std::size_t n = put_json_string(at, text);
    copy(at + n, after);
    used_ += n + after.size();
  }

  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

private:
  // Copies `bytes` to `at` and returns the end of the copy. An empty view
  // (the default `after`) may hold no pointer at all, which memcpy must not
  // be given even for no bytes.
  [[gnu::always_inline]] static char* copy(char* at, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
  }

  std::string& out_;
  std::size_t used_ = 0;
  char buffer_[kRoom];
};

void Tape::put_string(PrettyOut& out, Index i, std::string_view after) const {
  // A string read from text without an escape holds no byte that the
  // writer escapes: the reader takes no control byte into a string.
  if (nodes_[i].plain) {
    out.plain_string(string(i), after);
  } else {
    out.string(string(i), after);
  }
}

void Tape::append_pretty(std::string& out, Index i, std::size_t depth) const {
  PrettyOut pretty(out);
  put_pretty(pretty, i, depth);
}

void Tape::put_pretty(PrettyOut& out, Index i, std::size_t depth) const {
  const Node& node = nodes_[i];
  switch (node.kind) {
    case Kind::Null: out.append("null"); return;
    case Kind::False: out.append("false"); return;
    case Kind::True: out.append("true"); return;
    case Kind::Number: {
      const Number& n = numbers_[node.a];
      char* at = out.room(32);
      switch (n.kind) {
        case Number::Kind::U64: out.took(static_cast<std::size_t>(std::to_chars(at, at + 32, n.u).ptr - at)); return;
        case Number::Kind::I64: out.took(static_cast<std::size_t>(std::to_chars(at, at + 32, n.i).ptr - at)); return;
        case Number::Kind::F64: out.took(format_double(n.f, at)); return;
      }
      return;
    }
    case Kind::String: put_string(out, i); return;
    case Kind::Array: {
      out.append("[");
      if (node.b == 0) {
        out.append("]");
        return;
      }
      bool first = true;
      for (Index e = i + 1; e < node.a; e = end(e)) {
        if (!first) out.append(",");
        first = false;
        out.line_break(depth + 1);
        put_pretty(out, e, depth + 1);
      }
      out.line_break(depth);
      out.append("]");
      return;
    }
    case Kind::Object: {
      out.append("{");
      if (node.b == 0) {
        out.append("}");
        return;
      }
      if (node.b == 1) {
        // One member: nothing to put in order.
        out.line_break(depth + 1);
        put_string(out, i + 1, ": ");
        put_pretty(out, i + 2, depth + 1);
      } else {
        const std::size_t base = ordered_.size();
        members(i, ordered_);
        const std::size_t stop = ordered_.size();
        for (std::size_t at = base; at < stop; ++at) {
          if (at != base) out.append(",");
          out.line_break(depth + 1);
          const Index k = ordered_[at];
          put_string(out, k, ": ");
          put_pretty(out, k + 1, depth + 1);
        }
        ordered_.resize(base);
      }
      out.line_break(depth);
      out.append("}");
      return;
    }
  }
}

}  // namespace brv::json
