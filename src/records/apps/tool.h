#pragma once

// The internal API answers about the workspace's agent tools:
// "/api/v3/workersListFunctions" (ListFunctionsResponse),
// "/api/v3/workersDescribeFunction" (DescribeFunctionResponse) and
// "/api/v3/workersCallFunction" (CallFunctionResponse). Read with
// records::read_bytes<T>(body). The tools commands print a list of
// ListFunction (records::to_pretty(response.functions)) and a
// DescribedFunction with records::to_pretty.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

// One tool in the list.
struct ListFunction {
  std::string function_name;
  std::string description;
  bool mutating = false;  // calling it changes data ("write"), else "read"
};
BRV_DECLARE_RECORD(ListFunction);

struct ListFunctionsResponse {
  std::vector<ListFunction> functions;
};
BRV_DECLARE_RECORD(ListFunctionsResponse);

// One tool in detail. Every member is written; an absent
// `signatureDocumentation` as null.
struct DescribedFunction {
  std::string description;
  std::string documentation;  // may be empty
  std::string function_name;
  bool mutating = false;
  std::string signature;  // may be empty
  std::optional<std::string> signature_documentation;
};
BRV_DECLARE_RECORD(DescribedFunction);

struct DescribeFunctionResponse {
  DescribedFunction function;
};
BRV_DECLARE_RECORD(DescribeFunctionResponse);

// What a called tool returned; null is a value (only a missing `result` fails).
struct CallFunctionResponse {
  nlohmann::json result;
};
BRV_DECLARE_RECORD(CallFunctionResponse);

}  // namespace brv::records
