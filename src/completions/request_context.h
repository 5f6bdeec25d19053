#pragma once

// What the value completers read besides the word they complete: the words
// of the command line being completed and the environment of the run. A
// completion request (the payload request or the COMPLETE protocol) holds
// them for the thread that answers it, for as long as it runs; at any other
// time there are no words and the process's own environment is read.

#include <string>
#include <vector>

#include "config/env.h"

namespace brv::completions {

// The words of a request, the command name first and the word under the
// cursor last, installed for the lifetime of the scope on this thread.
// Scopes do not nest: a second one on the same thread replaces the first
// until it ends.
class CompletionRequestScope {
public:
  CompletionRequestScope(std::vector<std::string> words, const config::Env& env);
  ~CompletionRequestScope();
  CompletionRequestScope(const CompletionRequestScope&) = delete;
  CompletionRequestScope& operator=(const CompletionRequestScope&) = delete;

private:
  std::vector<std::string> words_;
  const config::Env& env_;
  const CompletionRequestScope* previous_;

  friend std::vector<std::string> completion_context_words();
  friend const config::Env& completion_env();
};

// The words of the request being answered on this thread; none outside one.
std::vector<std::string> completion_context_words();

// The environment of the request being answered, else the process's.
const config::Env& completion_env();

// The words after the first "--" among a process's arguments (none when
// there is no "--"), as the COMPLETE protocol passes the command line,
// each read as text (ill-formed UTF-8 becomes U+FFFD).
std::vector<std::string> words_after_separator(const std::vector<std::string>& process_args);

}  // namespace brv::completions
