/*
 * Produces the shell script that registers completion for the program, and writes it to standard
 * output under one lock, followed by a flush. The completer path is built from the program name
 * and the current directory. PowerShell gets a separate payload registration, and every other
 * shell maps onto the generic registration script.
 */
#include "commands/completions/completions_command.h"

#include "completions/path_completion.h"
#include "completions/shell_scripts.h"

namespace brv::commands::completions {

namespace {

// Maps the command-line enum onto the script library's enum. The return after the switch runs only
// for a value outside the listed cases, and it falls back to Bash.
brv::completions::Shell script_shell(shared::CompletionShell shell) {
  switch (shell) {
    case shared::CompletionShell::Bash:
      return brv::completions::Shell::Bash;
    case shared::CompletionShell::Elvish:
      return brv::completions::Shell::Elvish;
    case shared::CompletionShell::Fish:
      return brv::completions::Shell::Fish;
    case shared::CompletionShell::PowerShell:
      return brv::completions::Shell::PowerShell;
    case shared::CompletionShell::Zsh:
      return brv::completions::Shell::Zsh;
  }
  return brv::completions::Shell::Bash;
}

}  // namespace

std::string completions_script(shared::CompletionShell shell, const std::string& program_name) {
  const std::string completer =
      brv::completions::completer_path({program_name}, brv::completions::current_directory());
  if (shell == shared::CompletionShell::PowerShell) {
    // The registration uses the fixed name "brv"; only the completer path follows the name the
    // program was started under.
    return brv::completions::powershell_payload_registration("brv", completer);
  }
  return brv::completions::registration_script(script_shell(shell), completer);
}

Status map_completions_write_error(error::SourcePtr write_error) {
  if (write_error) return CliError::io("failed to write shell completions", std::move(write_error));
  return {};
}

Status run(Context& ctx, shared::CompletionShell shell) {
  const std::string script = completions_script(shell, ctx.program_name());
  output::StdoutLock out = ctx.lock_stdout();
  IoStatus written = out.write(script);
  // The flush runs only after a successful write, and either failure goes through the same error
  // mapping.
  if (written) written = out.flush();
  if (!written) return map_completions_write_error(std::move(written).error());
  return {};
}

}  // namespace brv::commands::completions
