#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "error/error_source.h"
#include "output/color_stream.h"
#include "output/output_env.h"

namespace brv::output {

// The program's stream for standard error: the colour-aware stream, plus
// whether hyperlinks registered by print_url are let through its colour
// stripping (true exactly when hyperlinks are supported on standard error
// while its colours are off).
class StyledStream {
public:
  StyledStream(ColorStream stream, bool hyperlinks) : stream_(stream), hyperlinks_(hyperlinks) {}

  ColorStream& stream() { return stream_; }
  bool hyperlinks() const { return hyperlinks_; }

  // Writes one buffer. With `hyperlinks` set, each complete registered
  // hyperlink in it is written unchanged straight to the stream's file,
  // consuming one registration; the rest goes through the colour layer.
  // Returns the bytes consumed (all of them), or the I/O error.
  struct WriteResult {
    std::size_t consumed = 0;
    error::SourcePtr error;
  };
  WriteResult write_tracked_hyperlinks(std::string_view buffer);

  // One formatted write under one hold of the locks, so that the line stays
  // whole: the pieces are joined into one write(2) (with hyperlinks let
  // through, each piece is handed over as its own buffer). Stops at the
  // first error and returns it.
  error::SourcePtr write_pieces(std::initializer_list<std::string_view> pieces);
  error::SourcePtr write(std::string_view bytes) { return write_pieces({bytes}); }

  // Lines that arrive together leave together: gather() formats the pieces
  // as write_pieces() would into `batch`, and write_gathered() writes the
  // batch in one write(2) and empties it. With hyperlinks let through, each
  // line is written at once instead (the batch stays empty).
  error::SourcePtr gather(std::string& batch, std::initializer_list<std::string_view> pieces);
  error::SourcePtr write_gathered(std::string& batch);

private:
  // Caller holds the registry lock (when hyperlinks_) and the stderr lock.
  error::SourcePtr write_one_locked(std::string_view buffer);

  ColorStream stream_;
  bool hyperlinks_;
};

// A new StyledStream for the standard error on `fd`.
StyledStream stderr_styled(const OutputEnv& env, int fd);

}  // namespace brv::output
