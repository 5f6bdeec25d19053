/*
 * Runs the as-code exchange with the public REST API and checks what the server returns.
 * as_code_request adds the beta header to every call. submit_as_code_task posts the known pointers
 * with the intents and returns the new task's ID, and each poll_as_code_task is one request whose
 * body interpret_task_status classifies; repeating the poll is up to the caller. A success is
 * accepted only when its result carries the expected object tag, a pointer map in the current or
 * legacy shape and non-negative integer record counts. Any gap becomes the same malformed-result
 * API error.
 */
#include "commands/brivel_as_code/task_exchange.h"

#include <fmt/format.h>

#include "commands/brivel_as_code/resource_pointers.h"
#include "json/value_writer.h"
#include "public_api/api_path.h"
#include "public_api/request_url.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::brivel_as_code {
namespace {

// The "object" member of a success result must equal this exact string, or the result is rejected.
constexpr std::string_view kResultObject = "infra_as_code_result";

// Every shape problem in a succeeded result gives this one message, which names only the task ID.
CliError malformed_result(std::string_view task_id) {
  return error::api_error(fmt::format("Brivel-as-Code task {} succeeded with a malformed result", task_id));
}

// "<code>: <message>" from the error object, the parts that are non-empty
// strings; else the error value as compact JSON ("null" when missing).
std::string task_failure_detail(const nlohmann::json& body) {
  const auto error = body.find("error");
  if (error == body.end()) return "null";
  if (error->is_object()) {
    std::string detail;
    // For example, {"code":"bad","message":"x"} gives "bad: x" and {"code":"","message":"x"} gives
    // "x". An object that has neither part falls through to the whole object as compact JSON.
    for (const char* member : {"code", "message"}) {
      const auto part = error->find(member);
      // The is_string test must come before get_ref, which throws on a value that is not a string.
      if (part == error->end() || !part->is_string() || part->get_ref<const std::string&>().empty()) continue;
      if (!detail.empty()) detail += ": ";
      detail += part->get<std::string>();
    }
    if (!detail.empty()) return detail;
  }
  return json::to_compact_text(*error);
}

// The pointers of a result: its own map, else the two legacy maps converted.
std::optional<ResourcePointers> result_pointers(const nlohmann::json& result, std::string_view workspace_id) {
  ResourcePointers pointers;
  // When the current map is present it wins outright: legacy members beside it are ignored, and
  // its values are taken as they are.
  if (const auto direct = result.find("resourceIdToResourcePointers"); direct != result.end()) {
    if (!direct->is_object()) return std::nullopt;
    for (const auto& [id, pointer] : direct->items()) pointers.emplace(id, pointer);
    return pointers;
  }
  const auto legacy = result.find("resourceIdToPointerMappings");
  const auto properties = result.find("resourceIdToPropertyIdMappings");
  // With neither the current map nor a legacy map, the result is malformed. Either legacy map
  // alone is enough.
  if (legacy == result.end() && properties == result.end()) return std::nullopt;
  if (legacy != result.end()) {
    if (!legacy->is_object()) return std::nullopt;
    // An entry that cannot be converted rejects the whole result; it is never just dropped.
    for (const auto& [id, value] : legacy->items()) {
      LegacyConversion converted = convert_legacy_pointer(id, value);
      if (!converted.pointer) return std::nullopt;
      pointers.emplace(id, std::move(*converted.pointer));
    }
  }
  if (properties != result.end()) {
    if (!properties->is_object()) return std::nullopt;
    for (const auto& [id, value] : properties->items()) {
      // Property mappings come after pointer mappings and must be strings. An ID already filled by
      // a pointer mapping rejects the result, since emplace would otherwise keep the first entry
      // without notice.
      if (!value.is_string() || pointers.count(id) != 0) return std::nullopt;
      LegacyConversion converted = convert_legacy_property(id, value, workspace_id);
      if (!converted.pointer) return std::nullopt;
      pointers.emplace(id, std::move(*converted.pointer));
    }
  }
  return pointers;
}

// A missing or non-object counts member is malformed; it is not read as an empty map.
std::optional<std::map<std::string, std::uint64_t>> created_counts(const nlohmann::json& result) {
  const auto counts = result.find("createdRecordCounts");
  if (counts == result.end() || !counts->is_object()) return std::nullopt;
  std::map<std::string, std::uint64_t> out;
  for (const auto& [kind, count] : counts->items()) {
    // A signed count is accepted only when it is non-negative. A negative, fractional, string or
    // other count, such as {"page": -1}, rejects the whole map.
    if (count.is_number_unsigned()) {
      out.emplace(kind, count.get<std::uint64_t>());
    } else if (count.is_number_integer() && count.get<std::int64_t>() >= 0) {
      out.emplace(kind, static_cast<std::uint64_t>(count.get<std::int64_t>()));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

Result<TaskPoll> task_succeeded(std::string_view task_id, std::string_view workspace_id, const nlohmann::json& body) {
  const auto result = body.find("result");
  // The checks run in order: result object, object tag, pointers, counts. The first failure ends
  // the check with the same error.
  if (result == body.end() || !result->is_object()) return malformed_result(task_id);
  const auto object = result->find("object");
  if (object == result->end() || !object->is_string() || object->get_ref<const std::string&>() != kResultObject) {
    return malformed_result(task_id);
  }
  std::optional<ResourcePointers> pointers = result_pointers(*result, workspace_id);
  if (!pointers) return malformed_result(task_id);
  std::optional<std::map<std::string, std::uint64_t>> counts = created_counts(*result);
  if (!counts) return malformed_result(task_id);
  return TaskPoll{TaskSucceeded{std::move(*pointers), std::move(*counts)}};
}

}  // namespace

public_api::PublicApiRequest as_code_request(const PublicApiClient& api, std::string method,
                                             std::string path, std::optional<nlohmann::json> body) {
  public_api::PublicApiRequest request = api.request(std::move(method), std::move(path));
  request.headers.emplace_back(std::string(kAsCodeBetaHeader), std::string(kAsCodeBetaValue));
  request.body = std::move(body);
  return request;
}

Result<TaskPoll> interpret_task_status(std::string_view task_id, std::string_view workspace_id,
                                       const nlohmann::json& body) {
  // A non-object body, a missing status and a non-string status all give the same "without a
  // status" error.
  const auto status = body.is_object() ? body.find("status") : body.end();
  if (!body.is_object() || status == body.end() || !status->is_string()) {
    return error::api_error(fmt::format("Brivel-as-Code task {} returned a response without a status", task_id));
  }
  const std::string& text = status->get_ref<const std::string&>();
  // Only these three texts mean pending. A wait that is not a number, such as the string "5",
  // leaves poll_after_seconds empty, and an integer wait of 2 becomes 2.0.
  if (text == "queued" || text == "running" || text == "retrying") {
    TaskPending pending;
    const auto wait = body.find("poll_after_seconds");
    if (wait != body.end() && wait->is_number()) pending.poll_after_seconds = wait->get<double>();
    return TaskPoll{pending};
  }
  if (text == "failed") {
    return error::api_error(fmt::format("Brivel-as-Code task {} failed: {}", task_id, task_failure_detail(body)));
  }
  if (text == "succeeded") return task_succeeded(task_id, workspace_id, body);
  // Any other text, including different casing such as "Succeeded", is an error; it is never
  // treated as pending.
  return error::api_error(fmt::format("Brivel-as-Code task {} returned unknown status: {}", task_id, text));
}

Result<std::string> submit_as_code_task(const PublicApiClient& api,
                                        const ResourcePointers& existing, const nlohmann::json& intents) {
  nlohmann::json body = nlohmann::json::object();
  // existingResources is always sent as an object, {} when no pointers are known, never null.
  body["existingResources"] = nlohmann::json::object();
  for (const auto& [id, pointer] : existing) body["existingResources"][id] = pointer;
  body["intents"] = intents;
  BRV_TRY(brv::api::OpenResponse response,
          api.send(as_code_request(api, "POST", "/v1/infra_as_code", std::move(body))));
  BRV_TRY(nlohmann::json submitted,
          api.read_json(std::move(response), "Failed to parse the Brivel-as-Code submit response"));
  // The task ID must be a JSON string; a numeric id is rejected as malformed.
  const auto id = submitted.is_object() ? submitted.find("id") : submitted.end();
  if (!submitted.is_object() || id == submitted.end() || !id->is_string()) {
    return error::api_error("Malformed response from the Brivel-as-Code submit: missing task id");
  }
  return id->get<std::string>();
}

Result<TaskPoll> poll_as_code_task(const PublicApiClient& api,
                                   std::string_view task_id, std::string_view workspace_id) {
  // The task ID is one path segment whatever it holds.
  const std::string path = "/v1/async_tasks/" + text::percent_encode_path_segment(task_id);
  // The URL set by as_code_request is replaced just below; the method and headers are kept.
  public_api::PublicApiRequest request = as_code_request(api, "GET", path);
  // The URL is made here, the path as it is: an empty task ID leaves it
  // ending in "/", which the usual path normalising would drop.
  BRV_TRY(request.url,
          public_api::parse_absolute_url(std::string(public_api::trim_trailing_slashes(api.base_url)) + path));
  BRV_TRY(brv::api::OpenResponse response, api.send(std::move(request)));
  BRV_TRY(nlohmann::json body,
          api.read_json(std::move(response), "Failed to parse the Brivel-as-Code task status response"));
  // The workspace ID is passed on so that legacy property mappings in a success can be converted.
  return interpret_task_status(task_id, workspace_id, body);
}

}  // namespace brv::commands::brivel_as_code
