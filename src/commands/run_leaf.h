#pragma once

#include <concepts>
#include <type_traits>
#include <variant>

#include "commands/context_fwd.h"
#include "error/result.h"

// The one dispatch of parsed commands: a group's enumeration (a
// std::variant of its subcommands' records and of nested groups'
// enumerations) is visited down to the chosen leaf's record, whose
//   Status run(Context& ctx, const Args& args);
// declared in the record's header, in the record's own namespace, is called
// (found by argument-dependent lookup). A leaf that needs a pre-step calls it
// at the start of its run; nothing runs between the dispatch and the leaf.
//
// A family has one entry point that instantiates run_leaf for its
// enumeration (workers::run_workers_command); the enumeration's header
// brings in every record's header and so every run's declaration.
namespace brv::commands {

template <typename T>
struct IsCommandEnumeration : std::false_type {};
template <typename... Alternatives>
struct IsCommandEnumeration<std::variant<Alternatives...>> : std::true_type {};

// A leaf record: one with a run(Context&, const Args&) beside it.
template <typename Args>
concept LeafRecord = requires(Context& ctx, const Args& args) {
  { run(ctx, args) } -> std::same_as<Status>;
};

// Whether run_leaf takes `Command`: a leaf record, or an enumeration whose
// alternatives all are.
template <typename Command>
constexpr bool runs_by_leaf() {
  if constexpr (IsCommandEnumeration<Command>::value) {
    return []<typename... Alternatives>(std::variant<Alternatives...>*) {
      return (runs_by_leaf<Alternatives>() && ...);
    }(static_cast<Command*>(nullptr));
  } else {
    return LeafRecord<Command>;
  }
}

template <typename Command>
Status run_leaf(Context& ctx, const Command& command) {
  if constexpr (IsCommandEnumeration<Command>::value) {
    return std::visit([&ctx](const auto& chosen) -> Status { return run_leaf(ctx, chosen); }, command);
  } else {
    static_assert(LeafRecord<Command>,
                  "declare `Status run(Context&, const Args&)` beside the record, in its namespace, and include "
                  "its header where the family is dispatched");
    return run(ctx, command);
  }
}

}  // namespace brv::commands
