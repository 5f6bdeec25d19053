/*
 * Implements lookup and lazy completion for the command tree. answers_to matches a word against a
 * name and its aliases, find_subcommand applies it to each child, and find chains it along a path.
 * Deferred children hold only a name and two builder steps until the subcommands() accessor calls
 * finish_subcommands, which replaces each one in place with the built command. Every lookup goes
 * through that accessor, so a deferred child is built on first access and then stays built. The
 * non-const overloads reuse the const search and cast the result back.
 */
#include "cli/command.h"

#include <algorithm>

namespace brv::cli {

Command subcommand_group(Command command) {
  return std::move(command).subcommand_required().arg_required_else_help();
}

bool Command::answers_to(std::string_view word) const {
  auto same = [word](const std::string& s) { return s == word; };
  return name_ == word || std::any_of(aliases_.begin(), aliases_.end(), same) ||
         std::any_of(hidden_aliases_.begin(), hidden_aliases_.end(), same);
}

Command Command::deferred(std::string name, Builder declare, Builder build) {
  Command placeholder(std::move(name));
  placeholder.pending_declare_ = declare;
  placeholder.pending_build_ = build;
  return placeholder;
}

// Runs from const accessors because subcommands_ is mutable. A child with a null pending_build_ is
// already finished and is skipped.
void Command::finish_subcommands() const {
  for (Command& sub : subcommands_) {
    if (sub.pending_build_ == nullptr) continue;
    // The finished command starts from a fresh Command(name) with no pending steps, so assigning
    // it over the placeholder below marks the entry as done.
    Command finished(std::move(sub.name_));
    if (sub.pending_declare_ != nullptr) finished = sub.pending_declare_(std::move(finished));
    finished = sub.pending_build_(std::move(finished));
    sub = std::move(finished);
  }
}

const Command* Command::find_subcommand(std::string_view name) const {
  for (const Command& sub : subcommands()) {
    if (sub.answers_to(name)) return &sub;
  }
  return nullptr;
}

Command* Command::find_subcommand(std::string_view name) {
  return const_cast<Command*>(static_cast<const Command*>(this)->find_subcommand(name));
}

// For example, find({"env", "ls"}) goes from this command to env and then to the child that
// answers to ls; any missing step gives null.
const Command* Command::find(std::initializer_list<std::string_view> path) const {
  const Command* at = this;
  for (std::string_view step : path) {
    at = at->find_subcommand(step);
    if (at == nullptr) return nullptr;
  }
  return at;
}

Command* Command::find(std::initializer_list<std::string_view> path) {
  return const_cast<Command*>(static_cast<const Command*>(this)->find(path));
}

const Arg* Command::find_arg(std::string_view id) const {
  for (const Arg& a : args_) {
    if (a.id() == id) return &a;
  }
  return nullptr;
}

Arg* Command::find_arg(std::string_view id) {
  return const_cast<Arg*>(static_cast<const Command*>(this)->find_arg(id));
}

}  // namespace brv::cli
