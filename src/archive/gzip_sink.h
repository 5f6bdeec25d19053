#pragma once

#include <memory>
#include <string_view>

#include "platform/byte_stream.h"
#include "error/result.h"

// gzip compression in front of another sink.
namespace brv::archive {

class GzipSink final : public platform::ByteSink {
public:
  // Compresses at `level` (0 to 9) into `out`, which must outlive the sink.
  // Fails only when the compressor cannot be set up (I/O error "Failed to
  // start gzip compression").
  static Result<std::unique_ptr<GzipSink>> open(platform::ByteSink& out, int level);
  ~GzipSink() override;
  GzipSink(const GzipSink&) = delete;
  GzipSink& operator=(const GzipSink&) = delete;

  IoStatus write(std::string_view bytes) override;
  // Writes the rest of the compressed stream and its trailer. Nothing may be
  // written afterwards.
  IoStatus finish();

  struct State;

private:
  explicit GzipSink(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace brv::archive
