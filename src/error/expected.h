#pragma once

// A value or the error that prevented it: the one result type of the code
// base. Each layer names its own error type (CliError for commands, the
// parse outcome of the command-line engine, the JSON reader's ReadError,
// the HTTP layer's HttpError) and an alias over this template:
//
//   template <class T> using Result = Expected<T, CliError>;
//
// Callers test it like a pointer and take the value with `*` or `->`, or
// the error with error(). BRV_TRY and BRV_TRY_STATUS (error/result.h)
// propagate the error of any of them.

#include <cassert>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace brv {

template <typename T, typename E>
class [[nodiscard]] Expected {
public:
  Expected(T value) : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Expected(E error) : data_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit on purpose
  // An error type that is a pointer (an error source) must not turn a
  // returned nullptr, once "no failure", into a failure.
  Expected(std::nullptr_t) requires(!std::is_constructible_v<T, std::nullptr_t>) = delete;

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

  E& error() & { assert(!ok()); return std::get<1>(data_); }
  const E& error() const& { assert(!ok()); return std::get<1>(data_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(data_)); }

private:
  std::variant<T, E> data_;
};

// An operation that yields nothing but may fail.
template <typename E>
class [[nodiscard]] Expected<void, E> {
public:
  Expected() = default;
  Expected(E error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose
  Expected(std::nullptr_t) = delete;  // see above: success is `{}`

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  E& error() & { assert(!ok()); return *error_; }
  const E& error() const& { assert(!ok()); return *error_; }
  E&& error() && { assert(!ok()); return std::move(*error_); }

private:
  std::optional<E> error_;
};

}  // namespace brv

// Returns the error of a failed expression from the enclosing function.
#define BRV_TRY_STATUS(expr)                                          \
  do {                                                                \
    auto brv_try_status_ = (expr);                                    \
    if (!brv_try_status_) return std::move(brv_try_status_).error(); \
  } while (0)

// Binds the value of an expression to `lhs` (a declaration or an lvalue),
// or returns its error from the enclosing function.
#define BRV_CONCAT_INNER(a, b) a##b
#define BRV_CONCAT(a, b) BRV_CONCAT_INNER(a, b)
#define BRV_TRY_ASSIGN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                        \
  if (!tmp) return std::move(tmp).error();  \
  lhs = std::move(tmp).value()
#define BRV_TRY(lhs, expr) BRV_TRY_ASSIGN_IMPL(BRV_CONCAT(brv_try_, __LINE__), lhs, expr)
