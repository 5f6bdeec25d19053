/*
 * Turns raw terminal bytes into Key values and reads them from a descriptor. decode_key sorts on
 * the first byte: ESC leads to a CSI sequence (ESC [), a three-byte ESC O sequence or an
 * Alt-modified key; Enter, Backspace, Tab and control bytes are mapped directly; other ASCII
 * becomes Char; higher bytes go to UTF-8 decoding. Every decoder returns the key with the count of
 * bytes it used, or nullopt while the bytes could still be a prefix and the input is not complete.
 * KeyReader keeps unread bytes in buffer_ and an end flag. read_key decodes from them and calls
 * fill for more.
 */
#include "platform/keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "text/utf8.h"

namespace brv::platform {
namespace {

Key char_key(char32_t cp, bool ctrl = false) {
  Key k;
  k.code = KeyCode::Char;
  k.ch = cp;
  k.ctrl = ctrl;
  text::append_utf8(k.text, cp);
  return k;
}

Key function_key(int n) {
  Key k = Key::of(KeyCode::Function);
  k.function = n;
  return k;
}

// xterm modifier parameter: 1 + (shift | alt << 1 | ctrl << 2).
void apply_modifier(Key& key, int param) {
  // Below 2 (0 when the parameter is absent, 1 for none) no modifier is set. Example: ESC [1;5A
  // gives param 5, bits 4, so Ctrl-Up.
  if (param < 2) return;
  const int bits = param - 1;
  key.shift = (bits & 1) != 0;
  key.alt = (bits & 2) != 0;
  key.ctrl = (bits & 4) != 0;
}

std::optional<Key> letter_key(char final) {
  switch (final) {
    case 'A': return Key::of(KeyCode::Up);
    case 'B': return Key::of(KeyCode::Down);
    case 'C': return Key::of(KeyCode::Right);
    case 'D': return Key::of(KeyCode::Left);
    case 'H': return Key::of(KeyCode::Home);
    case 'F': return Key::of(KeyCode::End);
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    default: return std::nullopt;
  }
}

std::optional<Key> tilde_key(int n) {
  switch (n) {
    case 1: case 7: return Key::of(KeyCode::Home);
    case 2: return Key::of(KeyCode::Insert);
    case 3: return Key::of(KeyCode::Delete);
    case 4: case 8: return Key::of(KeyCode::End);
    case 5: return Key::of(KeyCode::PageUp);
    case 6: return Key::of(KeyCode::PageDown);
    // The numbering skips 16 and 22, so F6 is 17 (17 - 11) and F11 is 23 (23 - 12).
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11);
    case 23: case 24: return function_key(n - 12);
    default: return std::nullopt;
  }
}

// ESC [ params final. `bytes` starts at the ESC.
std::optional<std::pair<Key, std::size_t>> decode_csi(std::string_view bytes, bool complete) {
  // Index 2 skips ESC and '['. Parameter and intermediate bytes (0x20..0x3F) run until a final
  // byte in 0x40..0x7E. Any other byte ends the sequence as Unknown, consuming the bytes before
  // it.
  std::size_t i = 2;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) break;
    if (c < 0x20 || c > 0x3F) return std::make_pair(Key::of(KeyCode::Unknown), i);  // malformed
    ++i;
  }
  // No final byte yet: a prefix unless the input is complete.
  if (i >= bytes.size()) {
    if (!complete) return std::nullopt;
    return std::make_pair(Key::of(KeyCode::Unknown), bytes.size());
  }
  const char final = bytes[i];
  const std::size_t used = i + 1;
  std::vector<int> params;
  int current = 0;
  bool have = false;
  for (char c : bytes.substr(2, i - 2)) {
    if (c >= '0' && c <= '9') {
      current = current * 10 + (c - '0');
      // The clamp keeps a long digit run from overflowing int.
      if (current > 100000) current = 100000;
      have = true;
    } else if (c == ';') {
      // An empty field counts as 0, as in ESC [;5A.
      params.push_back(have ? current : 0);
      current = 0;
      have = false;
    } else {
      return std::make_pair(Key::of(KeyCode::Unknown), used);  // private markers such as '<' or '?'
    }
  }
  params.push_back(have ? current : 0);

  std::optional<Key> key;
  if (final == '~') {
    // params always holds at least one value from the push after the loop, so params[0] exists
    // even for ESC [~ (0, hence Unknown). Example: ESC [3~ is Delete with 4 bytes used.
    key = tilde_key(params[0]);
  } else if (final == 'Z') {
    key = Key::of(KeyCode::BackTab);
    key->shift = true;
  } else {
    key = letter_key(final);
  }
  if (!key) return std::make_pair(Key::of(KeyCode::Unknown), used);
  // The second parameter carries the modifiers: ESC [1;2C is Right with shift.
  if (params.size() >= 2) apply_modifier(*key, params[1]);
  return std::make_pair(*key, used);
}

// A character key from the UTF-8 sequence `bytes` starts with. The sequence
// spans the bytes its lead byte announces: one that is cut short waits for
// more unless the input is complete, and one that is ill-formed is consumed
// whole as an unknown key.
std::optional<std::pair<Key, std::size_t>> decode_utf8(std::string_view bytes, bool complete) {
  const std::size_t announced = text::announced_length(bytes[0]);
  // Only bytes from 0x80 reach here, so an announced length of 1 marks a byte that starts no
  // multibyte sequence; it is consumed alone.
  if (announced == 1) return std::make_pair(Key::of(KeyCode::Unknown), std::size_t{1});
  const std::size_t present = text::lenient_char_length(bytes, 0);
  if (present < announced) {
    // A cut at the very end of the buffer could be finished by later bytes. A cut before the end
    // means a byte inside the buffer broke the sequence.
    if (present == bytes.size() && !complete) return std::nullopt;
    return std::make_pair(Key::of(KeyCode::Unknown), present);
  }
  const text::Utf8Sequence sequence = text::decode_utf8(bytes.substr(0, announced));
  // A sequence of the announced length can still be rejected by the decoder; its whole span is
  // consumed.
  if (sequence.status != text::Utf8Status::Ok) return std::make_pair(Key::of(KeyCode::Unknown), announced);
  return std::make_pair(char_key(sequence.code_point), announced);
}

}  // namespace

std::optional<std::pair<Key, std::size_t>> decode_key(std::string_view bytes, bool complete) {
  if (bytes.empty()) return std::nullopt;
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == 0x1B) {
    // A lone ESC may begin a sequence still arriving.
    if (bytes.size() == 1) {
      if (!complete) return std::nullopt;
      return std::make_pair(Key::of(KeyCode::Esc), std::size_t{1});
    }
    const char next = bytes[1];
    if (next == '[') return decode_csi(bytes, complete);
    if (next == 'O') {
      if (bytes.size() < 3) {
        if (!complete) return std::nullopt;
        return std::make_pair(Key::of(KeyCode::Unknown), bytes.size());
      }
      // ESC O always consumes three bytes, known or not.
      if (auto key = letter_key(bytes[2])) return std::make_pair(*key, std::size_t{3});
      return std::make_pair(Key::of(KeyCode::Unknown), std::size_t{3});
    }
    // ESC ESC: the first is Esc alone; the second starts the next key.
    if (next == 0x1B) return std::make_pair(Key::of(KeyCode::Esc), std::size_t{1});
    // ESC before another key: that key with Alt.
    auto inner = decode_key(bytes.substr(1), complete);
    if (!inner) return std::nullopt;
    inner->first.alt = true;
    return std::make_pair(inner->first, inner->second + 1);
  }
  switch (b) {
    case '\r':
    case '\n':
      return std::make_pair(Key::of(KeyCode::Enter), std::size_t{1});
    case 0x7F:
    case 0x08:
      return std::make_pair(Key::of(KeyCode::Backspace), std::size_t{1});
    case '\t':
      return std::make_pair(Key::of(KeyCode::Tab), std::size_t{1});
    case 0x00:
      // NUL is what terminals send for Ctrl-Space.
      return std::make_pair(char_key(U' ', true), std::size_t{1});
    default:
      break;
  }
  if (b < 0x20) {
    // Ctrl-A..Ctrl-Z, then Ctrl-\ ] ^ _ as 4..7 the way terminals send them.
    char32_t letter = b <= 0x1A ? static_cast<char32_t>('a' + b - 1) : static_cast<char32_t>('4' + b - 0x1C);
    return std::make_pair(char_key(letter, true), std::size_t{1});
  }
  if (b < 0x80) return std::make_pair(char_key(b), std::size_t{1});
  return decode_utf8(bytes, complete);
}

Result<bool> KeyReader::fill(std::optional<std::chrono::milliseconds> timeout) {
  // Once the end is seen, no further reads are made.
  if (eof_) return false;
  if (timeout) {
    struct pollfd pfd {};
    pfd.fd = fd_;
    pfd.events = POLLIN;
    int ready;
    do {
      ready = ::poll(&pfd, 1, static_cast<int>(timeout->count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return CliError::io("Failed to read from the terminal", error::ErrorSource::from_errno(errno));
    if (ready == 0) return false;
  }
  char buf[256];
  ssize_t n;
  do {
    n = ::read(fd_, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // A closed pseudo-terminal reports EIO: the input has ended.
    if (errno == EIO) {
      eof_ = true;
      return false;
    }
    return CliError::io("Failed to read from the terminal", error::ErrorSource::from_errno(errno));
  }
  // A read of 0 bytes is the end of input.
  if (n == 0) {
    eof_ = true;
    return false;
  }
  buffer_.append(buf, static_cast<std::size_t>(n));
  return true;
}

Result<Key> KeyReader::read_key() {
  for (;;) {
    if (!buffer_.empty()) {
      // eof_ as `complete`: once input has ended, a leftover prefix decodes as a key instead of
      // waiting.
      if (auto decoded = decode_key(buffer_, eof_)) {
        buffer_.erase(0, decoded->second);
        return decoded->first;
      }
      // A prefix of a longer sequence: wait briefly for the rest.
      BRV_TRY(bool more, fill(escape_timeout_));
      // With no more bytes within the timeout, decoding as complete always yields a key, so
      // `decoded` holds a value here.
      if (!more) {
        auto decoded = decode_key(buffer_, true);
        buffer_.erase(0, decoded->second);
        return decoded->first;
      }
      continue;
    }
    // Eof is only returned after the buffer is drained.
    if (eof_) return Key::of(KeyCode::Eof);
    // Waits without a timeout. The result is not needed: the loop checks buffer_ and eof_ again.
    BRV_TRY(bool more, fill(std::nullopt));
    (void)more;
  }
}

}  // namespace brv::platform
