/*
 * Opens the import's CSV file and reads its header record, turning each failure into an API error
 * that names the path and the reason. open_csv_reader accepts only a regular file and hands its
 * descriptor back in blocking mode inside a CsvReader. The path form of read_csv_headers opens a
 * reader that way and passes it to the reader form, which consumes only the first record.
 */
#include "commands/ravo/rows_import/csv_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "platform/byte_stream.h"

namespace brv::commands::ravo::rows_import {
namespace {

CliError open_error(const std::filesystem::path& path, const std::string& reason) {
  return error::api_error(fmt::format("Failed to read CSV {}: {}", path.string(), reason));
}

}  // namespace

Result<csv::CsvReader> open_csv_reader(const std::filesystem::path& path, csv::CsvLimits limits) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return open_error(path, error::ErrorSource::from_errno(errno)->text());
  // From here the source owns the descriptor, so each early return below closes it.
  auto source = std::make_unique<platform::FdSource>(platform::UniqueFd(fd));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return open_error(path, error::ErrorSource::from_errno(errno)->text());
  if (!S_ISREG(st.st_mode)) return open_error(path, "not a regular file");
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode comes back only once the file is known to be regular, so later reads wait for
  // data instead of failing.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return open_error(path, error::ErrorSource::from_errno(errno)->text());
  }
  return csv::CsvReader(std::move(source), limits);
}

Result<std::vector<std::string>> read_csv_headers(const std::filesystem::path& path) {
  BRV_TRY(csv::CsvReader reader, open_csv_reader(path));
  return read_csv_headers(std::move(reader));
}

Result<std::vector<std::string>> read_csv_headers(csv::CsvReader reader) {
  csv::CsvRecord header;
  switch (reader.next(header)) {
    case csv::CsvNext::Record:
      return header.to_strings();
    case csv::CsvNext::End:
      return std::vector<std::string>();
    case csv::CsvNext::Error:
      break;
  }
  return error::api_error(fmt::format("Failed to read CSV headers: {}", reader.error().text()));
}

}  // namespace brv::commands::ravo::rows_import
