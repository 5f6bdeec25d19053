#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/emitter.h"

namespace brv::json {

// Builds a free-form value from the tokens it receives (records converted to
// values). Floats that are not finite become null; a key given twice keeps
// the later value; values passed whole are deep-copied.
class ValueBuilder final : public Emitter {
public:
  void null() override;
  void boolean(bool v) override;
  void unsigned_int(std::uint64_t v) override;
  void signed_int(std::int64_t v) override;
  void floating(double v) override;
  void string(std::string_view text) override;
  void begin_object() override;
  void key(std::string_view text) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void value(const nlohmann::json& v) override;

  // The finished value (valid once every container is closed).
  nlohmann::json take() { return std::move(root_); }

private:
  nlohmann::json* place(nlohmann::json v);

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;
  std::string pending_key_;
};

}  // namespace brv::json
