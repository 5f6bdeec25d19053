#pragma once

// The filter every ID and key completer applies: keep the entries whose
// text begins with the word being completed, byte for byte (letter case
// counts; the empty word keeps all), in the order of their source. The word
// is read as text first (ill-formed UTF-8 becomes U+FFFD).

#include <string>
#include <string_view>
#include <vector>

#include "cli/arg.h"

namespace brv::completions {

bool has_completion_prefix(std::string_view entry, std::string_view current);

// `entries` as candidates without help, filtered.
std::vector<cli::Candidate> prefixed_candidates(const std::vector<std::string>& entries, std::string_view current);

// Candidates whose values are filtered (their help texts kept).
std::vector<cli::Candidate> keep_prefixed(std::vector<cli::Candidate> candidates, std::string_view current);

}  // namespace brv::completions
