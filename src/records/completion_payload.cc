/*
 * Field table of the PowerShell completion payload and its reader, which parses the decoded bytes
 * as one record of words and version.
 */
#include "records/completion_payload.h"

#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_RECORD(PowershellCompletionPayload,
    field<&Self::args>("args"),
    field<&Self::version>("version"));

json::ReadResult<PowershellCompletionPayload> parse_completion_payload(std::string_view bytes) {
  return read_bytes<PowershellCompletionPayload>(bytes);
}

}  // namespace brv::records
