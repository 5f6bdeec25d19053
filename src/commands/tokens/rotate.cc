/*
 * Carries out token rotation. It first checks every local input: the client ID, the key path, the
 * token file, the current token, whether the file can be written, and the key itself. Only then
 * does it sign a client assertion whose audience is the token endpoint URL and exchange the
 * current token at that endpoint. With a token file, the new token is saved and stdout gets at
 * most the expiry in JSON. Without one, the token is printed in the chosen output mode.
 */
#include "commands/tokens/rotate.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "commands/run_leaf.h"
#include "commands/tokens/client_assertion.h"
#include "commands/tokens/key_loading.h"
#include "commands/tokens/token_file.h"
#include "config/environment.h"
#include "error/cli_error.h"
#include "output/json_print.h"

namespace brv::commands::tokens {
namespace {

constexpr std::string_view kSerializeFailed = "Failed to serialize the rotation result";

nlohmann::json lifetime_value(const ExchangedToken& token) {
  // A missing lifetime becomes JSON null rather than an absent member.
  return token.expires_in ? nlohmann::json(*token.expires_in) : nlohmann::json(nullptr);
}

// Whole seconds since the Unix epoch; 0 for a clock set before it.
std::int64_t unix_seconds(platform::Clock::WallTime now) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // Clamping keeps iat and exp non-negative.
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

// A line without a label on standard error.
void print_plain_line_to_stderr(const Context& ctx, const std::string& line) {
  (void)ctx.stderr_stream().write(line + "\n");
}

// A path is turned into text so the same presence check used for the client ID applies to it.
std::optional<std::string> path_text(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return path->string();
}

}  // namespace

Result<std::string> missing_setting_error(const std::optional<std::string>& value, std::string_view option,
                                          std::string_view variable) {
  if (value && !value->empty()) return *value;
  return error::usage_error("Missing " + std::string(option) + ".")
      .with_hint("Pass " + std::string(option) + ", or set " + std::string(variable) + ".");
}

Status print_rotation_result(output::StdoutLock& out, output::OutputMode mode, const ExchangedToken& token) {
  if (mode == output::OutputMode::Json) {
    nlohmann::json value = nlohmann::json::object();
    value["expires_in"] = lifetime_value(token);
    value["token"] = token.access_token;
    return output::write_json_pretty(out, value, kSerializeFailed);
  }
  const std::string line =
      (mode == output::OutputMode::Table ? "TOKEN  " + token.access_token : token.access_token) + "\n";
  // Write and flush failures both become the output-write error.
  if (IoStatus written = out.write(line); !written) return error::write_output_error(written.error());
  if (IoStatus flushed = out.flush(); !flushed) return error::write_output_error(flushed.error());
  return {};
}

Status run_rotate(Context& ctx, const RotateArgs& args) {
  const config::RunContext& context = ctx.run_context();
  BRV_TRY(const std::string client_id, missing_setting_error(args.client_id, "--client-id", "BRIVEL_CLIENT_ID"));
  BRV_TRY(const std::string key_path,
          missing_setting_error(path_text(args.private_key), "--private-key", "BRIVEL_PRIVATE_KEY_PATH"));
  std::optional<std::filesystem::path> token_file;
  if (args.token_file) {
    BRV_TRY(token_file, resolve_token_file_path(*args.token_file));
  }
  // The current token comes from the file when one is given, otherwise from the environment.
  BRV_TRY(const std::string current_token, read_current_token(token_file, ctx.env()));
  // Nothing is exchanged unless its result can be saved.
  if (token_file) BRV_TRY_STATUS(check_token_file_writable(*token_file));
  BRV_TRY(const SigningKey key, read_private_key(*args.private_key));

  // The same URL serves as the request target and as the assertion's audience.
  const std::string url = token_endpoint_url(config::public_api_base_url(ctx.env(), context.environment));
  std::optional<std::string> key_id = args.key_id;
  // An empty key ID is dropped so no kid header is written.
  if (key_id && key_id->empty()) key_id.reset();
  BRV_TRY(const std::string assertion,
          build_client_assertion(key, client_id, key_id, url, unix_seconds(ctx.clock().now())));

  BRV_TRY(const ExchangedToken exchanged, exchange_token(ctx.http(), ctx.tracer(), url, current_token, assertion));

  const output::OutputMode mode = ctx.output_mode(args.output);
  // Stdout stays locked for all remaining output.
  output::StdoutLock out = ctx.lock_stdout();
  const std::string note = new_token_expiry_note(exchanged.expires_in);
  if (token_file) {
    // The current token is passed alongside the new one.
    BRV_TRY_STATUS(save_rotated_token(*token_file, current_token, exchanged.access_token));
    ctx.success("Saved the new token to " + token_file->string() + ". " + note);
    // Only JSON mode writes to stdout here, and the token itself is never printed.
    if (mode != output::OutputMode::Json) return {};
    nlohmann::json value = nlohmann::json::object();
    value["expires_in"] = lifetime_value(exchanged);
    return output::write_json_pretty(out, value, kSerializeFailed);
  }
  // Without a token file, the expiry note goes to stderr ahead of the token on stdout.
  print_plain_line_to_stderr(ctx, note);
  return print_rotation_result(out, mode, exchanged);
}

// Dispatches the chosen subcommand through run_leaf.
Status run(Context& ctx, const Args& args) { return run_leaf(ctx, args.command); }

}  // namespace brv::commands::tokens

namespace brv::commands::shared::tokens::rotate {

// Entry point for the shared argument namespace, which forwards to run_rotate.
Status run(Context& ctx, const Args& args) { return commands::tokens::run_rotate(ctx, args); }

}  // namespace brv::commands::shared::tokens::rotate
