#pragma once

#include <string>
#include <utility>

#include "error/expected.h"

namespace brv::ids {

// Why a command-line value parser refused a value: the text that the
// command-line parser shows.
struct ArgRefusal {
  std::string reason;
};

// What a command-line value parser gives back: the parsed value, or the
// refusal.
template <typename T>
using ParsedArg = Expected<T, ArgRefusal>;

template <typename T>
ParsedArg<T> refuse_arg(std::string reason) {
  return ArgRefusal{std::move(reason)};
}

}  // namespace brv::ids
