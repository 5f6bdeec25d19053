/*
 * Binds the agent-tool records to their camelCase keys. Each of the three response wrappers nests
 * its payload under one key: functions, function or result. No entry carries a flag, so every
 * listed key must be present for a record to read.
 */
#include "records/apps/tool.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(ListFunction,
    field<&Self::function_name>("functionName"),
    field<&Self::description>("description"),
    field<&Self::mutating>("mutating"));

BRV_DEFINE_RECORD(ListFunctionsResponse,
    field<&Self::functions>("functions"));

BRV_DEFINE_RECORD(DescribedFunction,
    field<&Self::description>("description"),
    field<&Self::documentation>("documentation"),
    field<&Self::function_name>("functionName"),
    field<&Self::mutating>("mutating"),
    field<&Self::signature>("signature"),
    field<&Self::signature_documentation>("signatureDocumentation"));

BRV_DEFINE_RECORD(DescribeFunctionResponse,
    field<&Self::function>("function"));

BRV_DEFINE_RECORD(CallFunctionResponse,
    field<&Self::result>("result"));

}  // namespace brv::records
