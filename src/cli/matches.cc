/*
 * Implements the Matches lookups by a linear search over the stored id/value pairs. An id that
 * define never declared stops the program through definition_mismatch. Readers go through lookup,
 * which gives null for an argument that is declared but has nothing stored. The parser fills the
 * matches with entry, set_subcommand and subcommand_mut. order_of exposes the order in which ids
 * were first stored, which the parser uses to order conflict reports.
 */
#include "cli/matches.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace brv::cli {

// When demangling fails (nonzero status or null result), the raw name from type_info is used
// instead. std::free on a null pointer does nothing, so the pointer is freed on every path.
std::string type_label(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return out;
}

// The id is printed with %.*s because a string_view need not end with a null byte. The function
// then aborts, which matches its [[noreturn]] declaration.
void definition_mismatch(std::string_view id, const std::string& detail) {
  std::fprintf(stderr, "Mismatch between definition and access of `%.*s`. %s\n", static_cast<int>(id.size()),
               id.data(), detail.c_str());
  std::abort();
}

// Stored entries are searched before the declared ids. So null means the id is declared but has no
// entry, and an undeclared id aborts.
const MatchedArg* Matches::lookup(std::string_view id) const {
  for (const auto& [key, value] : args_) {
    if (key == id) return &value;
  }
  if (std::find(known_ids_.begin(), known_ids_.end(), id) == known_ids_.end()) {
    definition_mismatch(id, "`" + std::string(id) + "` is not an id of an argument of this command");
  }
  return nullptr;
}

// An entry that entry() created but that never received a value counts as absent.
bool Matches::contains(std::string_view id) const {
  const MatchedArg* m = lookup(id);
  return m != nullptr && !m->values.empty();
}

std::optional<ValueSource> Matches::source(std::string_view id) const {
  const MatchedArg* m = lookup(id);
  if (m == nullptr || m->values.empty()) return std::nullopt;
  return m->source;
}

// An absent flag, or one stored as false, reads as false.
bool Matches::flag(std::string_view id) const {
  const bool* value = get_one<bool>(id);
  return value != nullptr && *value;
}

std::optional<std::string> Matches::get_string(std::string_view id) const {
  const std::string* value = get_one<std::string>(id);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::string_view Matches::subcommand_name() const {
  return subcommand_ ? std::string_view(subcommand_->name) : std::string_view();
}

const Matches* Matches::subcommand_matches(std::string_view name) const {
  if (subcommand_ && subcommand_->name == name) return &subcommand_->matches;
  return nullptr;
}

MatchedArg& Matches::entry(const std::string& id) {
  for (auto& [key, value] : args_) {
    if (key == id) return value;
  }
  // New ids are appended, so args_ keeps the order in which each id was first stored; order_of
  // depends on this.
  args_.emplace_back(id, MatchedArg{});
  return args_.back().second;
}

std::size_t Matches::order_of(std::string_view id) const {
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (args_[i].first == id) return i;
  }
  // An id that was never stored returns args_.size(), so it sorts after every stored one.
  return args_.size();
}

void Matches::set_subcommand(std::string name, Matches matches) {
  // Replaces any subcommand set earlier, together with its matches.
  subcommand_ = std::make_unique<SubcommandMatches>(SubcommandMatches{std::move(name), std::move(matches)});
}

Matches* Matches::subcommand_mut() { return subcommand_ ? &subcommand_->matches : nullptr; }

}  // namespace brv::cli
