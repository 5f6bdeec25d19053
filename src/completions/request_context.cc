/*
 * Keeps a per-thread pointer to the active CompletionRequestScope. Each scope saves the previous
 * pointer on construction and restores it on destruction. The two accessors read through that
 * pointer, falling back to no words and the process environment.
 */
#include "completions/request_context.h"

#include <algorithm>

#include "text/utf8.h"

namespace brv::completions {

namespace {

// thread_local, so requests answered on different threads do not see each other's words.
thread_local const CompletionRequestScope* current_completion_request = nullptr;

}  // namespace

CompletionRequestScope::CompletionRequestScope(std::vector<std::string> words, const config::Env& env)
    : words_(std::move(words)), env_(env), previous_(current_completion_request) {
  current_completion_request = this;
}

CompletionRequestScope::~CompletionRequestScope() { current_completion_request = previous_; }

std::vector<std::string> completion_context_words() {
  if (current_completion_request == nullptr) return {};
  // Returns a copy, so the caller's vector stays valid after the scope ends.
  return current_completion_request->words_;
}

const config::Env& completion_env() {
  if (current_completion_request != nullptr) return current_completion_request->env_;
  // Built on first use and kept for the life of the process, so the returned reference stays
  // valid.
  static const config::ProcessEnv process_env;
  return process_env;
}

std::vector<std::string> words_after_separator(const std::vector<std::string>& process_args) {
  if (process_args.empty()) return {};
  // The search starts after the program name, so argv[0] is never taken as the separator; only the
  // first "--" counts, and later ones remain words.
  auto separator = std::find(process_args.begin() + 1, process_args.end(), "--");
  if (separator == process_args.end()) return {};
  std::vector<std::string> words;
  for (auto it = separator + 1; it != process_args.end(); ++it) words.push_back(text::to_utf8_lossy(*it));
  return words;
}

}  // namespace brv::completions
