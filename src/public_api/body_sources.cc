/*
 * Turns the possible body sources of a request into at most one JSON value. read_stdin_body and
 * read_data_body each read and parse their own source, giving no value when it is absent and an
 * error on unreadable or invalid input; choose_request_body then receives all three results and
 * refuses a combination.
 */
#include "public_api/body_sources.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "ids/id_text.h"
#include "json/read_value.h"
#include "output/unicode.h"
#include "platform/file_read.h"

namespace brv::public_api {

namespace {

Result<std::string> read_stdin_text(int fd, std::string_view message) {
  // The read is bounded by kMaxRequestJsonBytes, and any failed read becomes an I/O error carrying
  // `message`.
  platform::FileRead input = platform::read_stream_text(fd, kMaxRequestJsonBytes);
  if (!input.ok()) return CliError::io(std::string(message), input.error.source());
  return std::move(input.content);
}

Result<std::string> read_file_text(const std::string& path) {
  const std::string message = fmt::format("Failed to read request JSON from {}", path);
  platform::FileRead file = platform::read_text(path, kMaxRequestJsonBytes);
  switch (file.status) {
    case platform::FileRead::Status::Ok:
      return std::move(file.content);
    // A missing file is reported with an ENOENT error built here instead of through file.error.
    case platform::FileRead::Status::Missing:
      return CliError::io(message, platform::SystemError::from_errno(ENOENT).source());
    case platform::FileRead::Status::Failed:
      break;
  }
  return CliError::io(message, file.error.source());
}

}  // namespace

Result<std::optional<nlohmann::json>> read_stdin_body(bool stdin_is_terminal, int stdin_fd) {
  // A terminal on stdin is never read, so an interactive run does not wait for input.
  if (stdin_is_terminal) return std::optional<nlohmann::json>();
  BRV_TRY(std::string text, read_stdin_text(stdin_fd, "Failed to read request JSON from stdin"));
  const std::string_view trimmed = ids::trim_white_space(text);
  // Input of only white space counts as no body, so an empty pipe does not clash with --data or
  // body items.
  if (trimmed.empty()) return std::optional<nlohmann::json>();
  json::ReadResult<nlohmann::json> value = json::parse_value(trimmed, json::Input::Text);
  if (!value) return CliError::json("Invalid JSON from stdin", value.error().to_source());
  return std::optional<nlohmann::json>(std::move(value).value());
}

Result<std::optional<nlohmann::json>> read_data_body(const std::optional<std::string>& data, int stdin_fd) {
  if (!data) return std::optional<nlohmann::json>();
  std::string text;
  std::string label;
  // Exactly "@-" is tested before the general "@" case, so it reads stdin instead of a file named
  // "-".
  if (*data == "@-") {
    BRV_TRY(text, read_stdin_text(stdin_fd, "Failed to read request JSON from stdin for --data @-"));
    label = "--data @-";
  } else if (!data->empty() && data->front() == '@') {
    // A lone "@" is refused with a hint rather than read as an empty path.
    if (data->size() == 1) {
      return error::api_error_with_hint("`--data @` is missing a file path.",
                                        "Use `--data @path/to/body.json` or `--data @-` to read from stdin.");
    }
    const std::string path = data->substr(1);
    BRV_TRY(text, read_file_text(path));
    // The label names the source in later errors, e.g. "Invalid JSON from --data @body.json".
    label = "--data @" + path;
  } else {
    text = *data;
    label = "--data";
  }
  const std::string_view trimmed = ids::trim_white_space(text);
  // Unlike implicit stdin, a given but blank --data value is an error, not an absent body.
  if (trimmed.empty()) {
    return error::api_error_with_hint(
        fmt::format("{} requires a valid JSON value.", label),
        "Pass a JSON string such as `--data '{\"foo\":\"bar\"}'`, a file such as `--data @body.json`, or stdin "
        "with `--data @-`.");
  }
  json::ReadResult<nlohmann::json> value = json::parse_value(trimmed, json::Input::Text);
  if (!value) return CliError::json(fmt::format("Invalid JSON from {}", label), value.error().to_source());
  return std::optional<nlohmann::json>(std::move(value).value());
}

Result<std::optional<nlohmann::json>> choose_request_body(std::optional<nlohmann::json> stdin_body,
                                                          std::optional<nlohmann::json> data_body,
                                                          std::optional<nlohmann::json> items_body) {
  std::vector<std::string_view> labels;
  if (stdin_body) labels.push_back("stdin JSON");
  if (data_body) labels.push_back("--data");
  if (items_body) labels.push_back("inline body inputs");
  // With two or more sources the error lists each one in this order, e.g. "stdin JSON, --data".
  if (labels.size() >= 2) {
    return error::api_error_with_hint(
        fmt::format("Request body can come from only one source, but got: {}.", fmt::join(labels, ", ")),
        "Use either `--data` or `path=value` / `path:=json` inputs, not both; implicit stdin is ignored when "
        "either is provided.");
  }
  // At most one is present here, so it is returned, or none when all three are empty.
  if (stdin_body) return stdin_body;
  if (data_body) return data_body;
  return items_body;
}

}  // namespace brv::public_api
