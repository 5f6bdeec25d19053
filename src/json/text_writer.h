#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "json/emitter.h"

namespace brv::json {

enum class Style {
  Pretty,   // two-space indent, ": " after keys, each member on its own line
  Compact,  // no space or line break anywhere
};

// Writes JSON text in the pretty or compact form, into a string or onto a
// stdio stream. A stream is locked for the writer's lifetime so no other
// output interleaves; each piece is handed to it as soon as it is formed, and
// the first failed write ends the writing (see Emitter::failed).
// No final newline is written after the top-level value.
class TextWriter final : public Emitter {
public:
  TextWriter(std::string& out, Style style);
  TextWriter(std::FILE* stream, Style style);
  // Writes nothing and only counts: `length` grows by the length of the
  // text that would have been written (the size of a request body, say,
  // without building it).
  TextWriter(std::size_t& length, Style style);
  ~TextWriter() override;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void null() override;
  void boolean(bool v) override;
  void unsigned_int(std::uint64_t v) override;
  void signed_int(std::int64_t v) override;
  void floating(double v) override;
  void string(std::string_view text) override;
  void begin_object() override;
  void key(std::string_view text) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;

  // Hands what the stream holds to the operating system; a failure is kept
  // like a failed write. Does nothing for a string.
  void flush();

  // The number of arrays and objects open around the write position.
  std::size_t depth() const { return levels_.size(); }

private:
  struct Level {
    bool has_members;
  };

  void put(std::string_view bytes);
  void fail_with_errno();
  void put_string(std::string_view text);
  void before_value();
  void newline_and_indent(std::size_t depth);
  void open(char bracket);
  void close(char bracket);

  std::string* buffer_ = nullptr;
  std::FILE* stream_ = nullptr;
  std::size_t* length_ = nullptr;
  Style style_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// Appends `text` as a JSON string: only '"', '\\' and bytes 0x00-0x1F are
// escaped (\b \t \n \f \r short, others \u00xx lowercase); every other byte,
// '/', 0x7F and non-ASCII UTF-8 included, is copied unchanged.
void write_json_string(std::string& out, std::string_view text);

// The same text written at `dest`, which has room for 6 * text.size() + 2
// bytes (every byte escaped, and the quotes); returns the bytes written.
std::size_t put_json_string(char* dest, std::string_view text);

// Rewrites every C1 control character (U+0080..U+009F, bytes C2 80..C2 9F)
// in a JSON text as its \u0080..\u009f escape: the same document, safe to
// show on a terminal, which would act on a raw C1 (CSI is U+009B). Outside
// strings a JSON text holds no such bytes.
void escape_c1_controls(std::string& document);

// The JSON text of a finite or non-finite double (non-finite: "null").
// At most 32 bytes are written to `buf`; returns the length.
std::size_t format_double(double v, char* buf);
std::string format_double(double v);

}  // namespace brv::json
