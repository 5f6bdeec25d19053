/*
 * Implements the prefix filter: has_completion_prefix compares the start of an entry with the
 * lossily converted word, and the two list helpers apply it while keeping the input order.
 */
#include "completions/prefix_rule.h"

#include "text/utf8.h"

namespace brv::completions {

bool has_completion_prefix(std::string_view entry, std::string_view current) {
  const std::string word = text::to_utf8_lossy(current);
  // substr clamps to the entry's length, so an entry shorter than the word compares unequal; "ab"
  // fails against the word "abc", and an empty word matches everything.
  return entry.substr(0, word.size()) == word;
}

std::vector<cli::Candidate> prefixed_candidates(const std::vector<std::string>& entries, std::string_view current) {
  std::vector<cli::Candidate> out;
  for (const std::string& entry : entries) {
    if (has_completion_prefix(entry, current)) out.push_back(cli::Candidate{entry, std::nullopt});
  }
  return out;
}

// Taking the vector by value lets kept candidates be moved out with their help texts.
std::vector<cli::Candidate> keep_prefixed(std::vector<cli::Candidate> candidates, std::string_view current) {
  std::vector<cli::Candidate> out;
  for (cli::Candidate& c : candidates) {
    if (has_completion_prefix(c.value, current)) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace brv::completions
