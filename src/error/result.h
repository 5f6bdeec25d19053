#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "error/cli_error.h"

namespace brv {

// A value or a CliError. Callers test it like a pointer and take the value
// with `*` or `->`, or the error with error().
template <typename T>
class [[nodiscard]] Result {
public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(CliError error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(data_); }
  const T& value() const& { assert(ok()); return std::get<0>(data_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const CliError& error() const& { assert(!ok()); return std::get<1>(data_); }
  CliError&& error() && { assert(!ok()); return std::get<1>(std::move(data_)); }

private:
  std::variant<T, CliError> data_;
};

// Result of an operation that yields nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(CliError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const CliError& error() const& { assert(!ok()); return *error_; }
  CliError&& error() && { assert(!ok()); return std::move(*error_); }

private:
  std::optional<CliError> error_;
};

using Status = Result<void>;

}  // namespace brv

// Propagates the error of a Result-returning expression, or binds its value.
#define BRV_TRY_STATUS(expr)                          \
  do {                                                \
    auto brv_try_status_ = (expr);                    \
    if (!brv_try_status_) return std::move(brv_try_status_).error(); \
  } while (0)

#define BRV_CONCAT_INNER(a, b) a##b
#define BRV_CONCAT(a, b) BRV_CONCAT_INNER(a, b)
#define BRV_TRY_ASSIGN_IMPL(tmp, lhs, expr)           \
  auto tmp = (expr);                                  \
  if (!tmp) return std::move(tmp).error();            \
  lhs = std::move(tmp).value()
#define BRV_TRY(lhs, expr) BRV_TRY_ASSIGN_IMPL(BRV_CONCAT(brv_try_, __LINE__), lhs, expr)
