/*
 * Finds the message of a platform error stored as a run's result, returning a view into the run's
 * JSON only when the result's type is in a fixed list and its message is a string.
 */
#include "api/run_error_message.h"

#include <array>

namespace brv::api {

std::optional<std::string_view> run_error_message(const records::Run& run) {
  static constexpr std::array<std::string_view, 5> kTypes = {"timeout_error", "rate_limit_error", "credit_limit_error",
                                                             "output_limit_error", "workspace_brake_enabled_error"};
  if (!run.result || !run.result->is_object()) return std::nullopt;
  const auto type = run.result->find("type");
  if (type == run.result->end() || !type->is_string()) return std::nullopt;
  const auto& type_text = type->get_ref<const std::string&>();
  bool known = false;
  // Each listed type is compared exactly, so an unlisted type gives none even when it carries a
  // message.
  for (std::string_view t : kTypes) known = known || type_text == t;
  if (!known) return std::nullopt;
  const auto message = run.result->find("message");
  if (message == run.result->end() || !message->is_string()) return std::nullopt;
  return std::string_view(message->get_ref<const std::string&>());
}

}  // namespace brv::api
