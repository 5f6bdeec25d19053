/*
 * Writes a command's long help to standard output under the stdout lock. When colours are off for
 * standard output, escape sequences are stripped first.
 */
#include "commands/shared/command_help.h"

#include "commands/context.h"
#include "error/cli_error.h"
#include "output/color_stream.h"
#include "output/stdout_lock.h"

namespace brv::commands::shared {

Status print_long_help(const Context& ctx, const std::vector<std::string>& path, std::string_view failure_message) {
  std::string text = ctx.long_help(path);
  if (!output::colors_enabled(ctx.output_env(), output::StdStream::Out)) {
    std::string plain;
    output::EscapeStripper().feed(text, plain);
    text = std::move(plain);
  }
  output::StdoutLock out = ctx.lock_stdout();
  IoStatus written = out.write(text);
  // The flush runs only after a successful write, so the first failure is the one reported.
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(failure_message), written.error());
  return {};
}

}  // namespace brv::commands::shared
