#pragma once

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "config/env.h"
#include "error/result.h"

// The sample conversion: the raw data source sample goes to the dev shell's
// "convert" command, which answers with the local data source document.
namespace brv::commands::workers::custom_block::sample {

// Runs the converter of the package manager detected in `dir` ("npx --yes
// <package> convert" or "pnpm dlx <package> convert") in `dir`, with PATH
// from `env`. The sample is written to its standard input as compact JSON
// (no final newline) from a thread of its own while its standard output is
// collected here; its standard error is the program's.
//
// The answer must be one JSON value (white space may follow) that is an
// object whose "rows", when present, is an array and whose "schema", when
// present, is an object. Errors, in the order they can arise:
//   the package-manager detection's own
//   user "Could not find <program>." / I/O "Failed to run <program>"
//   I/O  "Failed to send the sample to the convert command" with the write
//        error, whatever the converter's exit status
//   a non-zero exit code, handed on without a word (error::child_exit)
//   JSON "Failed to parse the convert command output" with the parse error
//   user "The convert command returned an unexpected data source document."
Result<nlohmann::json> convert_sample(const nlohmann::json& sample, const std::filesystem::path& dir,
                                      const config::Env& env);

}  // namespace brv::commands::workers::custom_block::sample
