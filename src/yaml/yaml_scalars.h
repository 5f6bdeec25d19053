#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How YAML readers type a plain (unquoted) scalar. Page frontmatter is read
// with the YAML 1.2 core schema, and written so that neither a YAML 1.2 nor
// a YAML 1.1 reader takes a string for anything else.
namespace brv::yaml {

// Whether the YAML 1.2 core schema reads the plain scalar `text` as null,
// a boolean, an integer or a float (`123`, `true`, `~`, `.inf`, `0x1F`, ``).
bool core_schema_reads_as_non_string(std::string_view text);

// Whether a YAML 1.2 core or a YAML 1.1 reader would read the plain scalar
// `text` as something other than that string: the above, and also `yes`,
// `on`, `n`, `0b101`, `1_000`, `1:30`, `1.5e+3`, `.5.`..., a timestamp
// (`2024-05-01`, `2001-12-14t21:59:43.10-05:00`), the value key `=` and the
// merge key `<<`.
bool yaml_reads_as_non_string(std::string_view text);

// Whether `text` holds only characters a YAML document carries as they are
// and every reader keeps: no C0 control but those in `extra_allowed`, no
// DEL, no C1 control (NEL included), no line or paragraph separator and no
// byte-order mark.
bool yaml_text_printable(std::string_view text, std::string_view extra_allowed = {});

// The one rule for writing a one-line string plain (unquoted): only when a
// YAML 1.2 and a YAML 1.1 reader both read the same string back.
bool yaml_plain_allowed(std::string_view text);

// `text` in single quotes (a quote doubled). For text yaml_text_printable
// allows.
std::string yaml_single_quoted(std::string_view text);

// `text` in double quotes, with escapes for the quote, the backslash and
// every character yaml_text_printable refuses.
std::string yaml_double_quoted(std::string_view text);

// `text` (holding a line feed) as a literal block scalar whose lines sit
// `indent` spaces in, two more than the key or item it belongs to: the
// header ("|" with the indentation indicator when the first line with
// content starts with a blank, and the chomping indicator its trailing line
// feeds need), a line feed, then the lines. None when the text holds
// something a block cannot carry (see yaml_text_printable; tabs and line
// feeds are fine).
std::optional<std::string> yaml_literal_block(std::string_view text, std::size_t indent);

}  // namespace brv::yaml
