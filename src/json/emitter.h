#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error/cli_error.h"

namespace brv::json {

// A receiver of JSON tokens. The text writer (pretty or compact) and the value
// builder implement it, so one generic record writer serves all three outputs.
// Separators, indentation and key order inside nlohmann values are the
// receiver's business; callers only open, fill and close containers.
//
// The first failure (a failed write on a stream, or one reported by the
// caller through fail()) is kept; every later call does nothing.
class Emitter {
public:
  virtual ~Emitter() = default;

  virtual void null() = 0;
  virtual void boolean(bool v) = 0;
  virtual void unsigned_int(std::uint64_t v) = 0;
  virtual void signed_int(std::int64_t v) = 0;
  // Written in the floating-point form; NaN and infinities become null.
  virtual void floating(double v) = 0;
  virtual void string(std::string_view text) = 0;
  virtual void begin_object() = 0;
  // The key of the next member of the innermost open object.
  virtual void key(std::string_view text) = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  // A free-form value, objects with their members in ascending byte order.
  virtual void value(const nlohmann::json& v);

  bool failed() const { return error_.has_value(); }
  const CliError& error() const { return *error_; }
  // Keeps `error` unless an earlier failure is kept already.
  void fail(CliError error) {
    if (!error_) error_ = std::move(error);
  }

private:
  std::optional<CliError> error_;
};

}  // namespace brv::json
