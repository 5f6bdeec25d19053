/*
 * Produces the JSON value a command takes as input, from --data when it is given and otherwise
 * from standard input read to the end of the stream.
 */
#include "commands/shared/json_input.h"

#include <cerrno>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "error/error_source.h"
#include "ids/id_text.h"
#include "json/read_value.h"
#include "text/utf8.h"

namespace brv::commands::shared {

namespace {

// Everything left on `fd`, or the errno of the failed read.
Result<std::string> read_all(int fd) {
  std::string bytes;
  // Reads up to 64 KiB at a time. A read interrupted by a signal is retried, and a read of 0 bytes
  // means end of stream.
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      return CliError::io("Failed to read from stdin", error::ErrorSource::from_errno(errno));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Result<nlohmann::json> read_json_input(const Context& ctx, const std::optional<std::string>& data) {
  if (data) {
    auto value = json::parse_value(*data, json::Input::Text);
    if (!value) return CliError::json("Invalid JSON in --data", value.error().to_source());
    return std::move(value).value();
  }
  // A terminal on standard input is not read, so the command does not wait for typed input.
  if (ctx.stdin_is_terminal()) return nlohmann::json::object();

  BRV_TRY(std::string bytes, read_all(ctx.stdin_fd()));
  // The UTF-8 check runs on the raw bytes before trimming. Input made only of white space yields
  // an empty object.
  if (!text::is_valid_utf8(bytes)) {
    return CliError::io("Failed to read from stdin", error::ErrorSource::make("stream did not contain valid UTF-8"));
  }
  const std::string_view trimmed = ids::trim_white_space(bytes);
  if (trimmed.empty()) return nlohmann::json::object();
  auto value = json::parse_value(trimmed, json::Input::Text);
  if (!value) return CliError::json("Invalid JSON from stdin", value.error().to_source());
  return std::move(value).value();
}

}  // namespace brv::commands::shared
