#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "error/result.h"

namespace brv::platform {

enum class KeyCode {
  Char,  // a character; with `ctrl` a control key (Ctrl-C is Char 'c' + ctrl)
  Enter,
  Esc,
  Backspace,
  Tab,
  BackTab,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Delete,
  Insert,
  Function,  // F1..F12, number in `function`
  Unknown,   // a sequence this reader does not know
  Eof,       // the input has ended
};

struct Key {
  KeyCode code = KeyCode::Unknown;
  char32_t ch = 0;    // for Char
  int function = 0;   // for Function
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  std::string text;   // UTF-8 of `ch` for Char

  bool is_ctrl(char letter) const { return code == KeyCode::Char && ctrl && ch == static_cast<char32_t>(letter); }
  // A character that can be inserted into text: no Ctrl or Alt, not a control character.
  bool is_printable() const { return code == KeyCode::Char && !ctrl && !alt && ch >= 0x20 && ch != 0x7F; }

  static Key of(KeyCode code) {
    Key k;
    k.code = code;
    return k;
  }
};

// Decodes the first key of `bytes`: the key and the number of bytes it took,
// or std::nullopt when the bytes are a prefix of a longer sequence and
// `complete` is false. With `complete` true, a lone ESC is the Esc key and a
// cut-off sequence is Unknown.
std::optional<std::pair<Key, std::size_t>> decode_key(std::string_view bytes, bool complete);

// Reads keys from a terminal in raw mode. After an ESC byte it waits
// `escape_timeout` for the rest of a sequence before reporting Esc.
class KeyReader {
public:
  explicit KeyReader(int fd, std::chrono::milliseconds escape_timeout = std::chrono::milliseconds(50))
      : fd_(fd), escape_timeout_(escape_timeout) {}

  // The next key; Eof when the input has ended; an I/O error "Failed to read
  // from the terminal" with the system error as cause.
  Result<Key> read_key();

  // Bytes read and not yet taken as keys: a caller that waits for the
  // descriptor to become readable asks here first.
  bool has_buffered_input() const { return !buffer_.empty(); }

private:
  // Reads more bytes; false at end of input. Waits at most `timeout` when given.
  Result<bool> fill(std::optional<std::chrono::milliseconds> timeout);

  int fd_;
  std::chrono::milliseconds escape_timeout_;
  std::string buffer_;
  bool eof_ = false;
};

}  // namespace brv::platform
