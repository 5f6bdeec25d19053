/*
 * Builds the deploy archive writer by stacking a tar writer on a gzip sink over the caller's
 * output, and finishes tar before gzip so the tar closing blocks are still compressed.
 */
#include "archive/tar_gz_writer.h"

#include "error/cli_error.h"

namespace brv::archive {

Result<TarGzWriter> TarGzWriter::open(platform::ByteSink& out) {
  BRV_TRY(std::unique_ptr<GzipSink> gzip, GzipSink::open(out, kArchiveCompressionLevel));
  BRV_TRY(std::unique_ptr<TarWriter> tar, TarWriter::open(*gzip));
  return TarGzWriter(std::move(gzip), std::move(tar));
}

Status TarGzWriter::finish() {
  if (IoStatus tar = tar_->finish(); !tar) return CliError::io("Failed to finish tar archive", tar.error());
  if (IoStatus gzip = gzip_->finish(); !gzip) return CliError::io("Failed to finish gzip compression", gzip.error());
  return {};
}

}  // namespace brv::archive
