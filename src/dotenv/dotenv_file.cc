/*
 * Reads a .env file as text, using the named-file reader or the found-file reader according to
 * where the path came from, and turns a missing or failed read into an I/O error that carries the
 * reason.
 */
#include "dotenv/dotenv_file.h"

#include <cerrno>

#include "error/cli_error.h"
#include "platform/file_read.h"

namespace brv::dotenv {

Result<std::string> read_dotenv_file(const std::filesystem::path& path, DotenvPath origin) {
  platform::FileRead file = origin == DotenvPath::Named ? platform::read_named_text(path, kMaxDotenvBytes)
                                                        : platform::read_text(path, kMaxDotenvBytes);
  switch (file.status) {
    case platform::FileRead::Status::Ok:
      return std::move(file.content);
    case platform::FileRead::Status::Missing:
      // A missing file is reported with a source built from ENOENT, so its reason reads like any
      // other operating-system error.
      return CliError::io("Failed to read " + path.string(), platform::SystemError::from_errno(ENOENT).source());
    case platform::FileRead::Status::Failed:
      break;
  }
  return CliError::io("Failed to read " + path.string(), file.error.source());
}

}  // namespace brv::dotenv
