/*
 * Builds the scripts that register brv completion with each shell. Each template is a raw string
 * with a placeholder for the program to run, which registration_script fills with the completer
 * path quoted for that shell. powershell_payload_registration fills a separate PowerShell template
 * for any command name. The scripts call the program back with COMPLETE set, or
 * BRV_COMPLETE_PAYLOAD for the payload form. They read one candidate per line, splitting value
 * from help at the first tab. completer_path chooses the program text the scripts run.
 */
#include "completions/shell_scripts.h"

#include "text/utf8.h"

namespace brv::completions {

namespace {

// The payload registration; <NAME>, <VAR> and <COMPLETER> are filled in.
constexpr std::string_view kPowershellPayloadTemplate = R"PS(
Register-ArgumentCompleter -Native -CommandName <NAME> -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $commandStart = $commandAst.Extent.StartOffset
    $cursorInCommand = [Math]::Max(
        0,
        [Math]::Min($cursorPosition - $commandStart, $commandAst.Extent.Text.Length)
    )
    $commandText = $commandAst.Extent.Text.Substring(0, $cursorInCommand)
    $tokens = $null
    $parseErrors = $null
    $parsedAst = [System.Management.Automation.Language.Parser]::ParseInput(
        $commandText,
        [ref]$tokens,
        [ref]$parseErrors
    )
    $parsedCommand = $parsedAst.Find({
        param($node)
        $node -is [System.Management.Automation.Language.CommandAst]
    }, $true)
    if ($null -eq $parsedCommand) {
        return
    }

    $completionArgs = [System.Collections.Generic.List[string]]::new()
    foreach ($element in $parsedCommand.CommandElements) {
        if (
            $element -is [System.Management.Automation.Language.StringConstantExpressionAst] -or
            $element -is [System.Management.Automation.Language.ExpandableStringExpressionAst]
        ) {
            [void]$completionArgs.Add([string]$element.Value)
        }
        else {
            [void]$completionArgs.Add([string]$element.Extent.Text)
        }
    }

    if ($wordToComplete -eq "") {
        [void]$completionArgs.Add("")
    }
    elseif ($completionArgs.Count -eq 0) {
        [void]$completionArgs.Add($wordToComplete)
    }
    else {
        $completionArgs[$completionArgs.Count - 1] = $wordToComplete
    }

    $payloadJson = [ordered]@{
        version = 1
        args = $completionArgs.ToArray()
    } | ConvertTo-Json -Compress
    $payload = [Convert]::ToBase64String(
        [System.Text.Encoding]::UTF8.GetBytes($payloadJson)
    )
    $previousPayload = [Environment]::GetEnvironmentVariable(
        "<VAR>",
        "Process"
    )

    try {
        $env:<VAR> = $payload
        $results = & <COMPLETER> 2>$null
    }
    finally {
        if ($null -eq $previousPayload) {
            Remove-Item Env:\<VAR> -ErrorAction SilentlyContinue
        }
        else {
            $env:<VAR> = $previousPayload
        }
    }

    $results | ForEach-Object {
        $split = $_ -split "`t", 2
        $candidate = $split[0]
        $help = if ($split.Length -eq 2) { $split[1] } else { $candidate }
        $completionText = if ($candidate -match '[\s''"`$;&|<>(){}]') {
            "'" + $candidate.Replace("'", "''") + "'"
        }
        else {
            $candidate
        }

        [System.Management.Automation.CompletionResult]::new(
            $completionText,
            $candidate,
            "ParameterValue",
            $help
        )
    }
}
)PS";

// Each search resumes after the inserted text, so a replacement containing the pattern is not
// rescanned: replacing "'" with "''" in "a'b" gives "a''b" and stops.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A POSIX shell word: single quotes, each "'" written as '\''.
std::string posix_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Example: it's becomes 'it'\''s', where the quote closes, an escaped quote follows and a
      // new quoted part opens.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// A fish word: single quotes, "\" and "'" escaped with a backslash.
std::string fish_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Fish single quotes treat only backslash and quote specially, so a\b becomes 'a\\b' and it's
    // becomes 'it\'s'.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// The bash script sends the line up to the cursor as one word after "--", the form
// answer_complete_request reads with read_bash_line, and passes COMP_WORDBREAKS along. A single
// reply ending in '/' turns off the trailing space so a directory can be extended. -o nosort keeps
// the program's order, with plain registration as the fallback when that option is refused.
constexpr std::string_view kBashScript = R"SH(
_brv_complete() {
    local reply
    COMPREPLY=()
    while IFS= read -r reply; do
        COMPREPLY+=("$reply")
    done < <(COMP_WORDBREAKS="$COMP_WORDBREAKS" COMPLETE=bash @COMPLETER@ -- "${COMP_LINE:0:COMP_POINT}" 2>/dev/null)
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace 2>/dev/null
    fi
    return 0
}
complete -o nosort -F _brv_complete brv 2>/dev/null || complete -F _brv_complete brv
)SH";

// The zsh script sends the unquoted words before the cursor plus the current prefix. Directories
// go to compadd with no suffix so they can be extended; the rest go to _describe, which needs '\'
// and ':' in values escaped because ':' separates a value from its help.
constexpr std::string_view kZshScript = R"SH(#compdef brv
_brv_complete() {
    local output entry value
    local -a described directories
    output="$(COMPLETE=zsh @COMPLETER@ -- "${(@Q)words[1,CURRENT-1]}" "${(Q)PREFIX}" 2>/dev/null)"
    [[ -n $output ]] || return 1
    for entry in "${(@f)output}"; do
        value=${entry%%$'\t'*}
        if [[ $value == */ ]]; then
            directories+=("$value")
            continue
        fi
        value=${value//\\/\\\\}
        value=${value//:/\\:}
        if [[ $entry == *$'\t'* ]]; then
            described+=("$value:${entry#*$'\t'}")
        else
            described+=("$value")
        fi
    done
    local ret=1
    (( ${#described} )) && _describe -t values 'brv' described && ret=0
    (( ${#directories} )) && compadd -S '' -- "${directories[@]}" && ret=0
    return ret
}
if (( $+functions[compdef] )); then
    compdef _brv_complete brv
fi
)SH";

// The fish script passes the tokens before the cursor and the current token, unescaped when string
// unescape succeeds and raw otherwise. complete -e first clears earlier brv completions; -f turns
// off file completion and -k keeps the given order.
constexpr std::string_view kFishScript = R"SH(
function __brv_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct | string unescape)
    or set current (commandline -ct)
    COMPLETE=fish @COMPLETER@ -- $words "$current" 2>/dev/null
end
complete -c brv -e
complete -c brv -f -k -a '(__brv_complete)'
)SH";

// The Elvish script forwards every word; a help after the tab is shown in parentheses beside the
// value, while the inserted text stays the value alone.
constexpr std::string_view kElvishScript = R"SH(
use str
set edit:completion:arg-completer[brv] = {|@words|
    e:env COMPLETE=elvish @COMPLETER@ -- $@words 2>/dev/null | from-lines | each {|line|
        var tab = (str:index $line "\t")
        if (< $tab 0) {
            edit:complex-candidate $line
        } else {
            var value = $line[..$tab]
            edit:complex-candidate $value &display=$value' ('$line[(+ $tab 1)..]')'
        }
    }
}
)SH";

// The PowerShell script collects elements that start before the cursor, taking string values for
// string constants and raw text otherwise. It adds an empty word when the cursor starts a new word
// and sets COMPLETE only for the call, restoring the old value afterwards. Candidates with spaces,
// quotes or other special characters are inserted single-quoted, and the help defaults to the
// value.
constexpr std::string_view kPowershellScript = R"PS(
Register-ArgumentCompleter -Native -CommandName 'brv' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $words = [System.Collections.Generic.List[string]]::new()
    foreach ($element in $commandAst.CommandElements) {
        if ($element.Extent.StartOffset -ge $cursorPosition) {
            break
        }
        if (
            $element -is [System.Management.Automation.Language.StringConstantExpressionAst] -or
            $element -is [System.Management.Automation.Language.ExpandableStringExpressionAst]
        ) {
            [void]$words.Add([string]$element.Value)
        }
        else {
            [void]$words.Add([string]$element.Extent.Text)
        }
    }
    if ($wordToComplete -eq "") {
        [void]$words.Add("")
    }

    $previous = [Environment]::GetEnvironmentVariable("COMPLETE", "Process")
    try {
        $env:COMPLETE = "powershell"
        $results = & @COMPLETER@ -- @words 2>$null
    }
    finally {
        if ($null -eq $previous) {
            Remove-Item Env:\COMPLETE -ErrorAction SilentlyContinue
        }
        else {
            $env:COMPLETE = $previous
        }
    }

    $results | ForEach-Object {
        $split = $_ -split "`t", 2
        $candidate = $split[0]
        $help = if ($split.Length -eq 2) { $split[1] } else { $candidate }
        $completionText = if ($candidate -match '[\s''"`$;&|<>(){}@#,\u2018-\u201E]') {
            "'" + [System.Management.Automation.Language.CodeGeneration]::EscapeSingleQuotedStringContent($candidate) + "'"
        }
        else {
            $candidate
        }
        [System.Management.Automation.CompletionResult]::new($completionText, $candidate, "ParameterValue", $help)
    }
}
)PS";

}  // namespace

// The single quoting shared by Elvish and PowerShell, with each inner quote doubled: it's becomes
// 'it''s'.
std::string single_quoted_doubling(std::string_view text) { return "'" + replace_all(std::string(text), "'", "''") + "'"; }

std::string completer_path(const std::vector<std::string>& process_args,
                           const std::optional<std::filesystem::path>& cwd) {
  // Without arguments the scripts call plain "brv".
  const std::string program = process_args.empty() ? std::string("brv") : process_args.front();
  const std::filesystem::path path(program);
  // "brv" has one component and is left bare for the shell to look up; "./brv" or "bin/brv" have
  // more and are joined onto the working directory. An absolute path such as /usr/bin/brv stays as
  // it is, because joining an absolute path replaces the base.
  const auto components = static_cast<std::size_t>(std::distance(path.begin(), path.end()));
  // Without a working directory, a relative path is returned unchanged.
  if (components < 2 || !cwd) return text::to_utf8_lossy(program);
  return text::to_utf8_lossy((*cwd / path).string());
}

std::string registration_script(Shell shell, std::string_view completer) {
  switch (shell) {
    case Shell::Bash:
      // Bash and zsh both take POSIX single quoting.
      return replace_all(std::string(kBashScript), "@COMPLETER@", posix_quoted(completer));
    case Shell::Zsh:
      return replace_all(std::string(kZshScript), "@COMPLETER@", posix_quoted(completer));
    case Shell::Fish:
      return replace_all(std::string(kFishScript), "@COMPLETER@", fish_quoted(completer));
    case Shell::Elvish:
      return replace_all(std::string(kElvishScript), "@COMPLETER@", single_quoted_doubling(completer));
    case Shell::PowerShell:
      return replace_all(std::string(kPowershellScript), "@COMPLETER@", single_quoted_doubling(completer));
  }
  // Reached only for a value outside the enum, giving an empty script.
  return {};
}

// Unlike registration_script, this takes the command name as a parameter. The template parses the
// command text up to the cursor and replaces the last word with the word being completed. It
// encodes {version, args} as compact JSON in base64 and sets that in BRV_COMPLETE_PAYLOAD only for
// the call, restoring the variable afterwards.
std::string powershell_payload_registration(std::string_view name, std::string_view completer) {
  std::string text(kPowershellPayloadTemplate);
  // The payload template uses <...> placeholders instead of @COMPLETER@; the name and completer
  // are both quoted with doubled single quotes.
  text = replace_all(std::move(text), "<VAR>", "BRV_COMPLETE_PAYLOAD");
  text = replace_all(std::move(text), "<NAME>", single_quoted_doubling(name));
  return replace_all(std::move(text), "<COMPLETER>", single_quoted_doubling(completer));
}

}  // namespace brv::completions
