#include "public_api/exchange_trace.h"

// The HTTP trace printer is not part of the program yet; until it is, the
// trace points print nothing.

namespace brv::public_api {

void trace_request(std::string_view, std::string_view, const api::HttpHeaders&, bool) {}
void trace_json_body(const nlohmann::json&, std::string_view) {}
void trace_response(std::uint16_t, const api::HttpHeaders&, bool) {}
void trace_response_body(std::string_view, std::optional<std::string_view>) {}

}  // namespace brv::public_api
