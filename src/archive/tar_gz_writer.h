#pragma once

#include <memory>

#include "platform/byte_stream.h"
#include "archive/gzip_sink.h"
#include "archive/tar_writer.h"
#include "error/result.h"

// The deploy archive format: a tar stream (GNU headers) through gzip
// compression at level 6.
namespace brv::archive {

inline constexpr int kArchiveCompressionLevel = 6;

class TarGzWriter {
public:
  // A writer into `out`, which must outlive it.
  static Result<TarGzWriter> open(platform::ByteSink& out);

  TarWriter& tar() { return *tar_; }
  // Ends the tar stream ("Failed to finish tar archive"), then the gzip
  // stream ("Failed to finish gzip compression"); I/O errors with the
  // writer's failure as source.
  Status finish();

private:
  TarGzWriter(std::unique_ptr<GzipSink> gzip, std::unique_ptr<TarWriter> tar)
      : gzip_(std::move(gzip)), tar_(std::move(tar)) {}

  std::unique_ptr<GzipSink> gzip_;  // declared first: the tar writer writes into it
  std::unique_ptr<TarWriter> tar_;
};

}  // namespace brv::archive
