#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cli/outcome.h"
#include "cli/value.h"

namespace brv::cli {

// Where the value of an argument came from.
enum class ValueSource { Default, Env, CommandLine };

// The values of one argument: typed (as the value parser made them; text
// is std::string, raw text OsString, flags bool) and in command-line order.
struct MatchedArg {
  ValueSource source = ValueSource::CommandLine;
  std::vector<std::any> values;
};

class Matches;

struct SubcommandMatches;

// The result of a successful parse for one command: its arguments by id and
// the chosen subcommand with its own matches. Global arguments are found in
// the matches of the command that declares them (the root for brv's).
//
// Reading an id the command does not define, or with another type than the
// one stored, is a defect of the definitions and stops the program with
// "Mismatch between definition and access of `<id>`. <detail>".
class Matches {
public:
  Matches() = default;
  Matches(Matches&&) noexcept = default;
  Matches& operator=(Matches&&) noexcept = default;

  // True when the argument has a value from any source, defaults included.
  bool contains(std::string_view id) const;
  // The source of the argument's value, or none when it has none.
  std::optional<ValueSource> source(std::string_view id) const;
  // A flag's value: true when given.
  bool flag(std::string_view id) const;
  // The first value, or null when the argument has none.
  template <typename T>
  const T* get_one(std::string_view id) const;
  // Every value in command-line order; empty when absent.
  template <typename T>
  std::vector<T> get_many(std::string_view id) const;
  // get_one<std::string> copied into an optional.
  std::optional<std::string> get_string(std::string_view id) const;

  // The chosen subcommand, or null.
  const SubcommandMatches* subcommand() const { return subcommand_.get(); }
  // The chosen subcommand's name (the defined name, also when an alias was
  // typed), or empty.
  std::string_view subcommand_name() const;
  // The chosen subcommand's matches when it is named `name`, else null.
  const Matches* subcommand_matches(std::string_view name) const;
  // For a command with external subcommands: the words after the
  // subcommand's name, unparsed.
  const std::vector<OsString>& external_args() const { return external_args_; }

  // Used by the parser to fill the matches.
  void define(std::string id) { known_ids_.push_back(std::move(id)); }
  MatchedArg& entry(const std::string& id);
  // The position of the argument among those stored, in the order first stored.
  std::size_t order_of(std::string_view id) const;
  void set_subcommand(std::string name, Matches matches);
  Matches* subcommand_mut();
  void add_external_arg(OsString word) { external_args_.push_back(std::move(word)); }

private:
  const MatchedArg* lookup(std::string_view id) const;

  std::vector<std::string> known_ids_;
  std::vector<std::pair<std::string, MatchedArg>> args_;
  std::unique_ptr<SubcommandMatches> subcommand_;
  std::vector<OsString> external_args_;
};

struct SubcommandMatches {
  std::string name;
  Matches matches;
};

[[noreturn]] void definition_mismatch(std::string_view id, const std::string& detail);
std::string type_label(const std::type_info& type);

template <typename T>
const T* Matches::get_one(std::string_view id) const {
  const MatchedArg* m = lookup(id);
  if (m == nullptr || m->values.empty()) return nullptr;
  const T* value = std::any_cast<T>(&m->values.front());
  if (value == nullptr) {
    definition_mismatch(id, "Could not downcast to " + type_label(typeid(T)) + ", need to downcast to " +
                                type_label(m->values.front().type()));
  }
  return value;
}

template <typename T>
std::vector<T> Matches::get_many(std::string_view id) const {
  std::vector<T> out;
  const MatchedArg* m = lookup(id);
  if (m == nullptr) return out;
  out.reserve(m->values.size());
  for (const std::any& v : m->values) {
    const T* value = std::any_cast<T>(&v);
    if (value == nullptr) {
      definition_mismatch(id, "Could not downcast to " + type_label(typeid(T)) + ", need to downcast to " +
                                  type_label(v.type()));
    }
    out.push_back(*value);
  }
  return out;
}

// A required value for a reader: the first value, or the missing-argument
// reader error naming `id`.
template <typename T>
ParseResult<T> get_required(const Matches& matches, std::string_view id) {
  const T* value = matches.template get_one<T>(id);
  if (value == nullptr) return missing_argument_error(id);
  return *value;
}

}  // namespace brv::cli
