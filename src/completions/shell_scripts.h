#pragma once

// The registration scripts a shell loads once to complete `brv` command
// lines. The bash, zsh, fish and elvish scripts (and the PowerShell script
// of the COMPLETE protocol) run the completer with COMPLETE set to the
// shell's name and the words up to the cursor after "--"; the PowerShell
// script of `brv completions powershell` passes them in
// BRV_COMPLETE_PAYLOAD instead.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "completions/candidate_lines.h"

namespace brv::completions {

// How a script starts the program: the name it was started under (the
// first process argument, "brv" when there is none), used as it is when it
// is a bare name, else joined onto `cwd` (an absolute path stays itself;
// without `cwd` it stays relative). Ill-formed UTF-8 becomes U+FFFD.
std::string completer_path(const std::vector<std::string>& process_args,
                           const std::optional<std::filesystem::path>& cwd);

// The COMPLETE script of `shell` for the command "brv" run through
// `completer` (quoted for that shell, so spaces and quotes survive).
std::string registration_script(Shell shell, std::string_view completer);

// The PowerShell script of `brv completions powershell`: requests go back
// through BRV_COMPLETE_PAYLOAD. `name` and `completer` are written as
// PowerShell literals.
std::string powershell_payload_registration(std::string_view name, std::string_view completer);

// "'" + text with every "'" doubled + "'" (PowerShell and elvish literals).
std::string single_quoted_doubling(std::string_view text);

}  // namespace brv::completions
