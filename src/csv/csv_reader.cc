#include "csv/csv_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "text/utf8.h"

namespace brv::csv {
namespace {

// The bytes that end a run of unquoted field text. A double quote is not
// one: inside an unquoted field it is a character of the field.
constexpr std::array<bool, 256> kUnquotedStop = [] {
  std::array<bool, 256> stop{};
  stop[static_cast<unsigned char>(',')] = true;
  stop[static_cast<unsigned char>('\n')] = true;
  stop[static_cast<unsigned char>('\r')] = true;
  return stop;
}();

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string> CsvRecord::to_strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

error::SourcePtr CsvError::to_source() const { return error::ErrorSource::make(text_, cause_); }

CsvReader::CsvReader(std::unique_ptr<platform::ByteSource> source, CsvLimits limits)
    : source_(std::move(source)), limits_(limits) {
  limits_.buffer_size = std::max<std::size_t>(limits_.buffer_size, 4);
  buffer_ = std::make_unique<char[]>(limits_.buffer_size);
}

bool CsvReader::fill() {
  if (pos_ < end_) return true;
  if (eof_ || error_) return false;
  consumed_ += end_;
  pos_ = end_ = 0;
  IoResult<std::size_t> got = deferred_error_ ? IoResult<std::size_t>(std::move(deferred_error_))
                                               : source_->read(std::span<char>(buffer_.get(), limits_.buffer_size));
  if (!got) {
    fail(CsvError::Kind::Io, fmt::format("failed to read the file: {}", got.error()->text()), got.error());
    return false;
  }
  if (*got == 0) {
    eof_ = true;
    return false;
  }
  end_ = *got;
  return true;
}

void CsvReader::skip_byte_order_mark() {
  // Gather the first three bytes, however the source hands them out.
  while (end_ < kByteOrderMark.size() && !eof_) {
    IoResult<std::size_t> got = source_->read(std::span<char>(buffer_.get() + end_, limits_.buffer_size - end_));
    if (!got) {
      // Reported when the bytes already read are used up.
      deferred_error_ = std::move(got).error();
      break;
    }
    if (*got == 0) eof_ = true;
    end_ += *got;
  }
  if (std::string_view(buffer_.get(), end_).starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

CsvNext CsvReader::fail(CsvError::Kind kind, std::string text, error::SourcePtr cause) {
  if (!error_) error_ = std::make_unique<CsvError>(kind, row_, std::move(text), std::move(cause));
  return CsvNext::Error;
}

bool CsvReader::fail_too_large() {
  fail(CsvError::Kind::TooLarge, fmt::format("record is larger than {} bytes", limits_.max_record_bytes));
  return false;
}

bool CsvReader::fail_too_many_fields() {
  fail(CsvError::Kind::TooManyFields, fmt::format("record has more than {} fields", limits_.max_fields));
  return false;
}

// Both run for every field: the failures stay out of line so that the
// rest can be inlined into next().
inline bool CsvReader::append(CsvRecord& record, const char* data, std::size_t size) {
  if (size > limits_.max_record_bytes - record.bytes_.size()) [[unlikely]] return fail_too_large();
  record.bytes_.append(data, size);
  return true;
}

inline bool CsvReader::end_field(CsvRecord& record) {
  if (record.size() >= limits_.max_fields) [[unlikely]] return fail_too_many_fields();
  record.end_field();
  return true;
}

CsvNext CsvReader::finish_record(CsvRecord& record) {
  if (row_ == 1) {
    header_fields_ = record.size();
  } else if (record.size() != header_fields_) {
    return fail(CsvError::Kind::UnequalFields,
                fmt::format("found record with {} fields, but the header record has {} fields", record.size(),
                            header_fields_));
  }
  // Each field on its own: the fields' bytes run together in one buffer,
  // where a sequence split by a separator would look whole.
  // The fields that end within the record's leading ASCII bytes need no look.
  const std::size_t ascii = text::ascii_prefix_length(record.bytes_);
  if (ascii != record.bytes_.size()) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (record.ends_[i] <= ascii) continue;
      if (!text::is_valid_utf8(record[i])) {
        return fail(CsvError::Kind::InvalidUtf8, fmt::format("field {} is not valid UTF-8", i + 1));
      }
    }
  }
  return CsvNext::Record;
}

CsvNext CsvReader::next(CsvRecord& record) {
  if (error_) return CsvNext::Error;
  if (!started_) {
    started_ = true;
    skip_byte_order_mark();
  }
  record.clear();
  State state = State::RecordStart;
  for (;;) {
    if (pos_ == end_ && !fill()) {
      if (error_) return CsvNext::Error;
      switch (state) {
        case State::RecordStart:
          return CsvNext::End;
        case State::Quoted:
          return fail(CsvError::Kind::UnclosedQuote,
                      fmt::format("quoted field {} is not closed before the end of the file", record.size() + 1));
        case State::FieldStart:
        case State::Unquoted:
        case State::QuoteInQuoted:
          if (!end_field(record)) return CsvNext::Error;
          return finish_record(record);
      }
    }
    const char* buf = buffer_.get();
    switch (state) {
      case State::RecordStart:
        // A line end here ends nothing: it is the LF of a CR LF that ended
        // the last record, or a blank line.
        if (buf[pos_] == '\n' || buf[pos_] == '\r') {
          ++pos_;
        } else {
          ++row_;
          state = State::FieldStart;
        }
        break;
      case State::FieldStart:
        if (buf[pos_] == '"') {
          ++pos_;
          state = State::Quoted;
        } else {
          state = State::Unquoted;
        }
        break;
      case State::Unquoted: {
        const std::size_t start = pos_;
        while (pos_ < end_ && !kUnquotedStop[static_cast<unsigned char>(buf[pos_])]) ++pos_;
        if (!append(record, buf + start, pos_ - start)) return CsvNext::Error;
        if (pos_ == end_) break;
        const char c = buf[pos_++];
        if (!end_field(record)) return CsvNext::Error;
        if (c != ',') return finish_record(record);  // LF, CR (LF)
        state = State::FieldStart;
        break;
      }
      case State::Quoted: {
        const void* quote = std::memchr(buf + pos_, '"', end_ - pos_);
        const std::size_t stop = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - buf) : end_;
        if (!append(record, buf + pos_, stop - pos_)) return CsvNext::Error;
        if (quote) {
          pos_ = stop + 1;
          state = State::QuoteInQuoted;
        } else {
          pos_ = end_;
        }
        break;
      }
      case State::QuoteInQuoted: {
        const char c = buf[pos_++];
        if (c == '"') {
          if (!append(record, "\"", 1)) return CsvNext::Error;
          state = State::Quoted;
          break;
        }
        if (c != ',' && c != '\n' && c != '\r') {
          return fail(CsvError::Kind::AfterClosingQuote,
                      fmt::format("unexpected character after the closing quote of field {}", record.size() + 1));
        }
        if (!end_field(record)) return CsvNext::Error;
        if (c != ',') return finish_record(record);  // LF, CR (LF)
        state = State::FieldStart;
        break;
      }
    }
  }
}

}  // namespace brv::csv
