// Runs the strict CSV reader over arbitrary input through buffers of several
// sizes: every size must give the same records and the same error (kind and
// row). Input that reads whole is written back as CSV (every field quoted)
// and must read back to the same records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_reader.h"
#include "text/utf8.h"

namespace {

using brv::csv::CsvError;
using brv::csv::CsvLimits;
using brv::csv::CsvNext;
using brv::csv::CsvReader;
using brv::csv::CsvRecord;
using brv::platform::TextSource;

struct Outcome {
  std::vector<std::vector<std::string>> records;
  bool failed = false;
  CsvError::Kind kind = CsvError::Kind::Io;
  std::uint64_t row = 0;

  bool operator==(const Outcome&) const = default;
};

Outcome read_all(std::string_view input, std::size_t buffer_size) {
  CsvLimits limits;
  limits.buffer_size = buffer_size;
  limits.max_record_bytes = 4096;
  limits.max_fields = 64;
  CsvReader reader(std::make_unique<TextSource>(input), limits);
  Outcome out;
  CsvRecord record;
  for (;;) {
    const CsvNext next = reader.next(record);
    if (next == CsvNext::End) break;
    if (next == CsvNext::Error) {
      out.failed = true;
      out.kind = reader.error().kind();
      out.row = reader.error().row();
      if (reader.next(record) != CsvNext::Error) std::abort();  // errors stay
      break;
    }
    if (!out.records.empty() && record.size() != out.records.front().size()) std::abort();
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (!brv::text::is_valid_utf8(record[i])) std::abort();
    }
    out.records.push_back(record.to_strings());
    if (out.records.size() != reader.row()) std::abort();
  }
  return out;
}

std::string write_back(const std::vector<std::vector<std::string>>& records) {
  std::string out;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (char c : record[i]) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Outcome whole = read_all(input, 64 * 1024);
  for (std::size_t buffer : {std::size_t{4}, std::size_t{5}, std::size_t{13}}) {
    if (!(read_all(input, buffer) == whole)) std::abort();
  }
  if (!whole.failed) {
    // Fields written back quoted always read back, except a record of one
    // empty field, which quoting keeps from being a blank line.
    const std::string again = write_back(whole.records);
    const Outcome reread = read_all(again, 7);
    if (reread.failed && reread.kind != CsvError::Kind::TooLarge && reread.kind != CsvError::Kind::TooManyFields) std::abort();
    if (!reread.failed && !(reread.records == whole.records)) std::abort();
  }
  return 0;
}
