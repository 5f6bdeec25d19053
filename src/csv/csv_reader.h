#pragma once

// A strict streaming CSV reader. Fields are separated by commas; a field may
// be quoted with double quotes, inside which commas, line breaks and doubled
// quotes ("" for one ") are data; a double quote inside a field that does not
// start with one is a character of the field. Records end at LF, CR LF or a
// lone CR; blank lines between records are skipped. Fields are taken as they
// stand (no trimming).
// The first record is the header record and every later record must have as
// many fields; every record must be UTF-8 text. A UTF-8 byte-order mark at
// the very start is dropped.
//
// The input is read through one fixed buffer: a record is held in memory,
// the file never is.
//
//   CsvReader reader(std::make_unique<platform::FdSource>(platform::UniqueFd(fd)));
//   CsvRecord record;
//   while (reader.next(record) == CsvNext::Record) { ... record[i] ... }
//   if (reader.failed()) report(reader.error());

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/error_source.h"
#include "platform/byte_stream.h"

namespace brv::csv {

// One record: its fields as views into one buffer, valid until the record
// is read into again.
class CsvRecord {
public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
  }
  // Owned copies of the fields.
  std::vector<std::string> to_strings() const;

  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Appends a whole field (the reader builds fields piece by piece; tests
  // build records with this).
  void push_field(std::string_view field) {
    bytes_.append(field);
    end_field();
  }

private:
  friend class CsvReader;
  void end_field() { ends_.push_back(bytes_.size()); }

  std::string bytes_;
  std::vector<std::size_t> ends_;  // end offset of each field in bytes_
};

// Why a record could not be read, and at which record (the header is row 1).
class CsvError {
public:
  enum class Kind {
    Io,                // the source failed
    UnequalFields,     // a record's field count differs from the header record's
    InvalidUtf8,       // a field is not UTF-8
    AfterClosingQuote, // something other than a comma or a line end after a closing quote
    UnclosedQuote,     // the input ends inside a quoted field
    TooLarge,          // a record above the size limit
    TooManyFields,     // a record above the field-count limit
  };

  CsvError(Kind kind, std::uint64_t row, std::string text, error::SourcePtr cause = nullptr)
      : kind_(kind), row_(row), text_(std::move(text)), cause_(std::move(cause)) {}

  Kind kind() const { return kind_; }
  std::uint64_t row() const { return row_; }
  // What went wrong, without the row (callers name the row in their own words).
  const std::string& text() const { return text_; }
  error::SourcePtr to_source() const;

private:
  Kind kind_;
  std::uint64_t row_;
  std::string text_;
  error::SourcePtr cause_;
};

enum class CsvNext { Record, End, Error };

struct CsvLimits {
  std::size_t buffer_size = 64 * 1024;  // at least 4
  std::size_t max_record_bytes = 16 * 1024 * 1024;
  std::size_t max_fields = 100'000;
};

class CsvReader {
public:
  explicit CsvReader(std::unique_ptr<platform::ByteSource> source, CsvLimits limits = {});
  CsvReader(CsvReader&&) noexcept = default;
  CsvReader& operator=(CsvReader&&) noexcept = default;

  // Reads the next record (the header record first). After an error every
  // later call gives the same error.
  CsvNext next(CsvRecord& record);

  // The row number of the record last read or failed (the header is 1).
  std::uint64_t row() const { return row_; }
  // The number of input bytes taken so far, up to the end of the record
  // last read.
  std::uint64_t offset() const { return consumed_ + pos_; }
  bool failed() const { return error_ != nullptr; }
  const CsvError& error() const { return *error_; }

private:
  enum class State { RecordStart, FieldStart, Unquoted, Quoted, QuoteInQuoted };

  bool fill();  // refills an exhausted buffer; false at the end or on failure
  void skip_byte_order_mark();
  CsvNext fail(CsvError::Kind kind, std::string text, error::SourcePtr cause = nullptr);
  CsvNext finish_record(CsvRecord& record);
  bool append(CsvRecord& record, const char* data, std::size_t size);
  bool end_field(CsvRecord& record);
  [[gnu::cold, gnu::noinline]] bool fail_too_large();
  [[gnu::cold, gnu::noinline]] bool fail_too_many_fields();

  std::unique_ptr<platform::ByteSource> source_;
  CsvLimits limits_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;  // the bytes of the buffers used up before this one
  bool eof_ = false;
  bool started_ = false;
  std::uint64_t row_ = 0;
  std::size_t header_fields_ = 0;
  std::unique_ptr<CsvError> error_;
  error::SourcePtr deferred_error_;  // a read failure met while looking for the byte-order mark
};

}  // namespace brv::csv
