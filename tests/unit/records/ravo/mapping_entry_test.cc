// Reading one value of the rows-import mapping file: a string, or an object
// with "source" and an optional "format"; anything else is the one
// untagged-choice error, positioned after the value.

#include "records/ravo/mapping_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brv::records {
namespace {

std::string shown(const std::string& text) {
  json::Reader reader(text, json::Input::Text);
  MappingEntry entry;
  json::ReadStatus status = read_mapping_entry(reader, entry);
  if (!status) return status.error().text();
  // finish is called only after a good read, so leftover input is reported apart from read errors.
  if (!reader.finish()) return "trailing";
  return "source=" + entry.source + " format=" + entry.format.value_or("<none>");
}

TEST(MappingEntry, ReadsBothFormsAndRefusesTheRest) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // Every malformed shape, duplicate keys and wrong value types included, yields this one message;
  // only truncated input gives the plain EOF error.
  const std::string mismatch = "data did not match any variant of untagged enum MappingEntry";
  const std::vector<Case> cases = {
      {R"("Email")", "source=Email format=<none>"},
      {R"("")", "source= format=<none>"},
      {R"({"source":"Date"})", "source=Date format=<none>"},
      {R"({"source":"Date","format":null})", "source=Date format=<none>"},
      {R"({"format":"%m/%d/%Y","source":"Date"})", "source=Date format=%m/%d/%Y"},
      {R"({"source":"Date","format":"%Y","note":[1,{"x":2}]})", "source=Date format=%Y"},
      {R"({"format":"%Y"})", mismatch + " at line 1 column 15"},
      {R"({"source":1})", mismatch + " at line 1 column 12"},
      {R"({"source":"a","source":"b"})", mismatch + " at line 1 column 27"},
      {R"({"source":"a","format":"x","format":"y"})", mismatch + " at line 1 column 40"},
      {R"({"source":"a","format":5})", mismatch + " at line 1 column 25"},
      {R"(["Date","%Y"])", mismatch + " at line 1 column 13"},
      {R"(12)", mismatch + " at line 1 column 2"},
      {R"(null)", mismatch + " at line 1 column 4"},
      {R"({"source":)", "EOF while parsing a value at line 1 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace brv::records
