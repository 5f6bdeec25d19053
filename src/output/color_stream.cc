/*
 * Decides whether a standard stream gets colours and writes to it accordingly. A ColorStream
 * either passes bytes through or runs them through its own EscapeStripper. The stripper is a
 * byte-by-byte state machine whose state carries over between calls, so a sequence split across
 * writes is still removed. Every public write takes the lock of standard error, and the _locked
 * variants are for callers that already hold it.
 */
#include "output/color_stream.h"

#include <cerrno>
#include <mutex>
#include <string>

#include <unistd.h>

#include "output/stderr_lock.h"
#include "platform/unique_fd.h"

namespace brv::output {

bool colors_enabled(const OutputEnv& env, StdStream stream) {
  auto no_color = env.var("NO_COLOR");
  // Order matters: a non-empty NO_COLOR wins over CLICOLOR_FORCE, and forcing skips the terminal
  // check, so colours can reach a pipe.
  if (no_color && !no_color->empty()) return false;
  auto force = env.var("CLICOLOR_FORCE");
  if (force && !force->empty()) return true;
  auto clicolor = env.var("CLICOLOR");
  if (clicolor && *clicolor == "0") return false;
  if (!env.is_terminal(stream)) return false;
  auto term = env.var("TERM");
  // A dumb terminal gets colours only when CLICOLOR (any value but "0", already rejected) or CI is
  // set.
  if (term && *term == "dumb") return clicolor.has_value() || env.var("CI").has_value();
  return true;
}

ColorKind color_kind(const OutputEnv& env, StdStream stream) {
  return colors_enabled(env, stream) ? ColorKind::PassThrough : ColorKind::Strip;
}

void EscapeStripper::feed(std::string_view input, std::string& out) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (state_ == State::Ground) {
      // Text between escape sequences goes over in one piece.
      const std::size_t escape = input.find('\x1b', i);
      out.append(input.substr(i, escape == std::string_view::npos ? std::string_view::npos : escape - i));
      if (escape == std::string_view::npos) return;
      // `i` now points at the ESC, which the switch below handles in Ground by moving to Escape.
      i = escape;
    }
    const char ch = input[i];
    auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Ground:
        if (c == 0x1b) state_ = State::Escape;
        else out.push_back(ch);
        break;
      case State::Escape:
        // '[' opens a CSI; ']', 'P', 'X', '^' and '_' open strings ended by BEL or ESC \; bytes
        // 0x20..0x2f are intermediates.
        if (c == '[') state_ = State::Csi;
        else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') state_ = State::String;
        else if (c >= 0x20 && c <= 0x2f) state_ = State::EscapeIntermediate;
        else if (c == 0x1b) state_ = State::Escape;
        else state_ = State::Ground;  // final byte of a two-byte escape, or a cancelled one
        break;
      case State::EscapeIntermediate:
        // Bytes that are neither a final byte nor CAN (0x18) or SUB (0x1a) are dropped while the
        // state stays.
        if (c == 0x1b) state_ = State::Escape;
        else if (c >= 0x30 && c <= 0x7e) state_ = State::Ground;
        else if (c == 0x18 || c == 0x1a) state_ = State::Ground;
        break;
      case State::Csi:
        if (c == 0x1b) state_ = State::Escape;
        else if (c >= 0x40 && c <= 0x7e) state_ = State::Ground;
        else if (c == 0x18 || c == 0x1a) state_ = State::Ground;
        break;
      // Every byte inside a string sequence is dropped until BEL or ESC.
      case State::String:
        if (c == 0x07) state_ = State::Ground;
        else if (c == 0x1b) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        if (c == '\\') {
          state_ = State::Ground;
        } else {
          // Not a terminator: the escape starts a new sequence.
          state_ = State::Escape;
          // Re-feeds the byte in Escape state, so in ESC ] ... ESC [ 3 1 m the '[' opens a CSI
          // rather than being lost; the recursion is one level deep.
          feed(std::string_view(&ch, 1), out);
        }
        break;
    }
  }
}

ColorStream ColorStream::for_stderr(const OutputEnv& env, int fd) {
  return ColorStream(fd, color_kind(env, StdStream::Err));
}

error::SourcePtr ColorStream::write_locked(std::string_view bytes) {
  if (kind_ == ColorKind::PassThrough) return platform::write_all(fd_, bytes);
  std::string visible;
  // The input size is an upper bound, because stripping only removes bytes.
  visible.reserve(bytes.size());
  stripper_.feed(bytes, visible);
  return platform::write_all(fd_, visible);
}

error::SourcePtr ColorStream::write(std::string_view bytes) {
  // The lock of standard error is taken whatever `fd_` is.
  std::lock_guard<std::mutex> lock(stderr_mutex());
  return write_locked(bytes);
}

error::SourcePtr ColorStream::write_pieces(std::initializer_list<std::string_view> pieces) {
  std::lock_guard<std::mutex> lock(stderr_mutex());
  return write_joined_locked(pieces);
}

void ColorStream::append_visible(std::string& out, std::string_view bytes) {
  if (kind_ == ColorKind::PassThrough) {
    out.append(bytes);
  } else {
    stripper_.feed(bytes, out);
  }
}

error::SourcePtr ColorStream::write_joined_locked(std::initializer_list<std::string_view> pieces) {
  // The pieces go out in one write(2): a reader of the stream sees the
  // line whole, and a long stream of lines costs one call per line.
  std::size_t size = 0;
  for (auto piece : pieces) size += piece.size();
  std::string joined;
  joined.reserve(size);
  // Every piece goes through the same stripper, so a sequence split between two pieces is still
  // removed.
  for (auto piece : pieces) append_visible(joined, piece);
  return platform::write_all(fd_, joined);
}

}  // namespace brv::output
