#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace brv::ids {

// What a command-line value parser gives back: the parsed value, or the reason
// text that the command-line parser shows when it refuses the value.
template <typename T>
class [[nodiscard]] ParsedArg {
public:
  static ParsedArg accept(T value) { return ParsedArg(std::in_place_index<0>, std::move(value)); }
  static ParsedArg refuse(std::string reason) { return ParsedArg(std::in_place_index<1>, std::move(reason)); }

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { assert(ok()); return std::get<0>(data_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
  const std::string& reason() const { assert(!ok()); return std::get<1>(data_); }

private:
  template <std::size_t I, typename U>
  ParsedArg(std::in_place_index_t<I> index, U&& v) : data_(index, std::forward<U>(v)) {}

  std::variant<T, std::string> data_;
};

}  // namespace brv::ids
