// The strict CSV reader: quoting, line ends, field counts, UTF-8 and the row
// numbers of its errors, read through buffers of several sizes so that
// every token also falls across a buffer boundary.

#include "csv/csv_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>


namespace brv::csv {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Every record of `input`, then "error row N: text" when reading stopped
// on an error.
struct Outcome {
  // Records read before reading stopped.
  Records records;
  // "row N: text" for the error that stopped reading; empty when the input read to its end.
  std::string error;
  // Defaulted equality so a whole outcome compares in one EXPECT_EQ.
  bool operator==(const Outcome&) const = default;
};

// Reads input to its end or first error with the given buffer size, so results from different
// sizes can be compared.
Outcome read_all(const std::string& input, std::size_t buffer_size) {
  CsvLimits limits;
  limits.buffer_size = buffer_size;
  CsvReader reader(std::make_unique<platform::TextSource>(input), limits);
  Outcome out;
  CsvRecord record;
  for (;;) {
    // next fills record and reports Record, End or Error. The loop stops on End or Error and keeps
    // every Record.
    const CsvNext next = reader.next(record);
    if (next == CsvNext::End) break;
    if (next == CsvNext::Error) {
      out.error = "row " + std::to_string(reader.error().row()) + ": " + reader.error().text();
      break;
    }
    // The record's fields are copied out, because the same record object is refilled by the next
    // call.
    out.records.push_back(record.to_strings());
  }
  return out;
}

struct Case {
  std::string name;
  std::string input;
  Records records;
  std::string error;  // empty: the input reads whole
};

std::vector<Case> cases() {
  return {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, ""},
      {"quoted comma", "a,b\n\"x,y\",2\n", {{"a", "b"}, {"x,y", "2"}}, ""},
      {"doubled quote", "a,b\n\"say \"\"hi\"\"\",2\n", {{"a", "b"}, {"say \"hi\"", "2"}}, ""},
      {"only a doubled quote", "a\n\"\"\"\"\n", {{"a"}, {"\""}}, ""},
      {"quoted line breaks kept as they are", "a,b\n\"l1\nl2\r\nl3\",2\n", {{"a", "b"}, {"l1\nl2\r\nl3", "2"}}, ""},
      {"empty quoted field", "a,b\n\"\",2\n", {{"a", "b"}, {"", "2"}}, ""},
      {"empty fields", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}, ""},
      {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, ""},
      {"CRLF after quoted field", "a,b\r\n1,\"2\"\r\n", {{"a", "b"}, {"1", "2"}}, ""},
      {"last line without line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, ""},
      {"last quoted field without line end", "a,b\n1,\"2\"", {{"a", "b"}, {"1", "2"}}, ""},
      {"last field empty without line end", "a,b\n1,", {{"a", "b"}, {"1", ""}}, ""},
      {"spaces kept", "a,b\n 1 , 2\n", {{"a", "b"}, {" 1 ", " 2"}}, ""},
      {"blank lines skipped", "a\n\n1\r\n\r\n2\n\n", {{"a"}, {"1"}, {"2"}}, ""},
      {"byte-order mark dropped", "\xEF\xBB\xBF" "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, ""},
      {"mark only at the start", "a\n\xEF\xBB\xBF" "1\n", {{"a"}, {"\xEF\xBB\xBF" "1"}}, ""},
      {"multi-byte text", "név,город\n\"ü,ß\",日本\n", {{"név", "город"}, {"ü,ß", "日本"}}, ""},
      {"empty input", "", {}, ""},
      {"header only", "a,b\n", {{"a", "b"}}, ""},
      // A double quote inside a field that does not start with one is a character of it.
      {"quote inside an unquoted field", "a,b\n1,5\" screen\n", {{"a", "b"}, {"1", "5\" screen"}}, ""},
      {"quotes inside and at the end of unquoted fields", "a,b\n37.8\"N,x\"\"y\"\n",
       {{"a", "b"}, {"37.8\"N", "x\"\"y\""}}, ""},
      // A lone carriage return ends a record as LF and CR LF do.
      {"bare CR line ends", "a,b\r1,2\r3,\"4\"\r", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, ""},
      {"mixed line ends", "a\r\n1\r2\n3", {{"a"}, {"1"}, {"2"}, {"3"}}, ""},
      {"blank lines of bare CRs skipped", "a\r\r1\r\r\n\r2", {{"a"}, {"1"}, {"2"}}, ""},
      {"bare CR inside quotes is data", "a\n\"x\ry\"\r", {{"a"}, {"x\ry"}}, ""},

      {"more fields than the header", "a,b\n1,2\n1,2,3\n", {{"a", "b"}, {"1", "2"}},
       "row 3: found record with 3 fields, but the header record has 2 fields"},
      {"fewer fields than the header", "a,b\n1\n", {{"a", "b"}},
       "row 2: found record with 1 fields, but the header record has 2 fields"},
      {"row counts records, not lines", "a,b\n\"x\ny\",1\n\n2\n", {{"a", "b"}, {"x\ny", "1"}},
       "row 3: found record with 1 fields, but the header record has 2 fields"},
      {"invalid UTF-8 in a data record", "a,b\n1,2\n3,\xC3\x28\n", {{"a", "b"}, {"1", "2"}},
       "row 3: field 2 is not valid UTF-8"},
      {"invalid UTF-8 in the header", "a,\xFF\n", {}, "row 1: field 2 is not valid UTF-8"},
      {"sequence split by a separator", "a,b\n\xE6,\x97\xA5\n", {{"a", "b"}}, "row 2: field 1 is not valid UTF-8"},
      {"truncated sequence at the end", "a\n\xE6\x97", {{"a"}}, "row 2: field 1 is not valid UTF-8"},
      {"text after a closing quote", "a,b\n\"1\"x,2\n", {{"a", "b"}},
       "row 2: unexpected character after the closing quote of field 1"},
      {"unclosed quote", "a,b\n1,\"2\n3,4\n", {{"a", "b"}},
       "row 2: quoted field 2 is not closed before the end of the file"},
  };
}

// Buffers of 4, 5 and 7 bytes split CRLF, doubled quotes, the byte-order mark and multi-byte
// sequences at many offsets. The 64 KiB buffer holds each input whole; every size must give the
// same outcome.
TEST(CsvReader, ReadsEveryCaseAlikeWhateverTheBufferSize) {
  for (const Case& c : cases()) {
    const Outcome expected{c.records, c.error};
    for (std::size_t buffer : {std::size_t{4}, std::size_t{5}, std::size_t{7}, std::size_t{64 * 1024}}) {
      EXPECT_EQ(read_all(c.input, buffer), expected) << c.name << " (buffer " << buffer << ")";
    }
  }
}

TEST(CsvReader, ErrorIsSticky) {
  // The second record has text after its closing quote, so reading fails at row 2.
  CsvReader reader(std::make_unique<platform::TextSource>("a\n\"x\"y\nb\n"));
  CsvRecord record;
  ASSERT_EQ(reader.next(record), CsvNext::Record);
  ASSERT_EQ(reader.next(record), CsvNext::Error);
  // After an error, next keeps returning Error rather than resuming at the next line.
  EXPECT_EQ(reader.next(record), CsvNext::Error);
  EXPECT_EQ(reader.error().kind(), CsvError::Kind::AfterClosingQuote);
  EXPECT_EQ(reader.error().row(), 2u);
}

TEST(CsvReader, RefusesRecordsAboveTheLimits) {
  CsvLimits limits;
  limits.max_record_bytes = 8;
  limits.max_fields = 3;
  // "123456789" is 9 bytes, one over the limit of 8, so the second record is refused at row 2.
  CsvReader big(std::make_unique<platform::TextSource>("a\n\"123456789\"\n"), limits);
  CsvRecord record;
  ASSERT_EQ(big.next(record), CsvNext::Record);
  ASSERT_EQ(big.next(record), CsvNext::Error);
  EXPECT_EQ(big.error().text(), "record is larger than 8 bytes");
  EXPECT_EQ(big.error().row(), 2u);

  // Four fields are over the limit of 3, so even the header is refused and no record comes first.
  CsvReader wide(std::make_unique<platform::TextSource>("a,b,c,d\n"), limits);
  ASSERT_EQ(wide.next(record), CsvNext::Error);
  EXPECT_EQ(wide.error().text(), "record has more than 3 fields");
}

// A source that fails after handing out its text.
class FailingSource final : public platform::ByteSource {
public:
  // Writes two bytes on the first call and fails on every later one; it needs a buffer of at least
  // 2 bytes.
  IoResult<std::size_t> read(std::span<char> buffer) override {
    if (!done_) {
      done_ = true;
      buffer[0] = 'a';
      buffer[1] = '\n';
      return std::size_t{2};
    }
    return error::ErrorSource::make("Input/output error (os error 5)");
  }

private:
  bool done_ = false;
};

TEST(CsvReader, ReportsSourceFailures) {
  CsvReader reader(std::make_unique<FailingSource>());
  CsvRecord record;
  ASSERT_EQ(reader.next(record), CsvNext::Record);
  ASSERT_EQ(reader.next(record), CsvNext::Error);
  // A failing source gives an Io error whose text carries the source's own message.
  EXPECT_EQ(reader.error().kind(), CsvError::Kind::Io);
  EXPECT_EQ(reader.error().text(), "failed to read the file: Input/output error (os error 5)");
}

}  // namespace
}  // namespace brv::csv
