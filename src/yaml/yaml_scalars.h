#pragma once

#include <string_view>

// How YAML readers type a plain (unquoted) scalar. Page frontmatter is read
// with the YAML 1.2 core schema, and written so that neither a YAML 1.2 nor
// a YAML 1.1 reader takes a string for anything else.
namespace brv::yaml {

// Whether the YAML 1.2 core schema reads the plain scalar `text` as null,
// a boolean, an integer or a float (`123`, `true`, `~`, `.inf`, `0x1F`, ``).
bool core_schema_reads_as_non_string(std::string_view text);

// Whether a YAML 1.2 core or a YAML 1.1 reader would read the plain scalar
// `text` as null, a boolean or a number: the above, and also `yes`, `on`,
// `n`, `0b101`, `1_000`, `1:30`, `1.5e+3`, `.5.`...
bool yaml_reads_as_non_string(std::string_view text);

}  // namespace brv::yaml
