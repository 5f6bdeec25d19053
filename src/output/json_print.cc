#include "output/json_print.h"

#include <string>

#include <nlohmann/json.hpp>

#include "json/text_writer.h"
#include "records/record_writer.h"

namespace brv::output {
namespace {

// Writes the finished document and its line feed in one write, then flushes
// so that a closed pipe or a full disk is reported here and not at exit.
// A terminal gets the C1 controls of strings escaped, so a value cannot act
// on it.
Status write_document(StdoutLock& out, std::string& document) {
  if (out.terminal()) json::escape_c1_controls(document);
  document.push_back('\n');
  IoStatus written = out.write(document);
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(kWriteJsonOutputFailed), std::move(written).error());
  return {};
}

}  // namespace

Status write_json_typed(StdoutLock& out, const records::TypeDesc& type, const void* value,
                        std::string_view context) {
  std::string document;
  json::TextWriter writer(document, json::Style::Pretty);
  Status serialized = records::write_value(writer, type, value);
  if (!serialized) return records::serialize_error(std::string(context), serialized.error());
  return write_document(out, document);
}

Status write_json_pretty(StdoutLock& out, const nlohmann::json& value, std::string_view context) {
  return write_json_typed(out, records::kType<nlohmann::json>, &value, context);
}

}  // namespace brv::output
