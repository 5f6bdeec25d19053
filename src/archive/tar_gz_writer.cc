#include "archive/tar_gz_writer.h"

#include "error/cli_error.h"

namespace brv::archive {

Result<TarGzWriter> TarGzWriter::open(platform::ByteSink& out) {
  BRV_TRY(std::unique_ptr<GzipSink> gzip, GzipSink::open(out, kArchiveCompressionLevel));
  BRV_TRY(std::unique_ptr<TarWriter> tar, TarWriter::open(*gzip));
  return TarGzWriter(std::move(gzip), std::move(tar));
}

Status TarGzWriter::finish() {
  if (auto failure = tar_->finish()) return CliError::io("Failed to finish tar archive", failure);
  if (auto failure = gzip_->finish()) return CliError::io("Failed to finish gzip compression", failure);
  return {};
}

}  // namespace brv::archive
