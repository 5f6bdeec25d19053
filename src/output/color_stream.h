#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "error/error_source.h"
#include "output/output_env.h"

namespace brv::output {

// How a colour-aware stream treats escape sequences. (A third kind, for
// consoles that need colour calls instead of escape sequences, does not
// exist on this platform.)
enum class ColorKind {
  PassThrough,  // colours on: everything written unchanged
  Strip,        // colours off: every escape sequence removed
};

// The colour choice of a standard stream: NO_COLOR (non-empty: off),
// CLICOLOR_FORCE (non-empty: on), CLICOLOR "0" (off), not a terminal (off),
// TERM "dumb" (off unless CLICOLOR or CI is set), else on.
bool colors_enabled(const OutputEnv& env, StdStream stream);
ColorKind color_kind(const OutputEnv& env, StdStream stream);

// Removes escape sequences (CSI, OSC/DCS/APC/PM/SOS strings, two-byte
// escapes) from text handed over in pieces; a sequence may span pieces.
class EscapeStripper {
public:
  // Appends the visible bytes of `input` to `out`.
  void feed(std::string_view input, std::string& out);

private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };
  State state_ = State::Ground;
};

// A standard stream together with its colour kind, fixed at creation. Every
// write holds the lock of standard error.
class ColorStream {
public:
  ColorStream(int fd, ColorKind kind) : fd_(fd), kind_(kind) {}

  // The colour-aware standard-error stream on `fd`, kind from the colour choice.
  static ColorStream for_stderr(const OutputEnv& env, int fd);

  int fd() const { return fd_; }
  ColorKind kind() const { return kind_; }

  // Writes `bytes` (stripped when the kind is Strip). Returns null or the error.
  error::SourcePtr write(std::string_view bytes);
  // Writes the pieces in order under one hold of the lock, joined into one
  // write.
  error::SourcePtr write_pieces(std::initializer_list<std::string_view> pieces);
  // As write(), for a caller that already holds the lock of standard error.
  error::SourcePtr write_locked(std::string_view bytes);
  // Appends what write() would write for `bytes` to `out` (escape
  // sequences stripped when the kind is Strip), for a caller that gathers
  // several lines into one write.
  void append_visible(std::string& out, std::string_view bytes);
  // As write_pieces(), for a caller that already holds the lock: the pieces
  // are joined and written in one call.
  error::SourcePtr write_joined_locked(std::initializer_list<std::string_view> pieces);

private:
  int fd_;
  ColorKind kind_;
  EscapeStripper stripper_;
};

}  // namespace brv::output
