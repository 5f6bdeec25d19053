/*
 * Checks read_bindings against a table of bodies. Each body's outcome is turned into one string:
 * either the compact rewrite of what was read, or "error: " followed by the reader's message with
 * its position. The cases show that both the object form and the three-element array form are
 * accepted, that an absent property_ids_by_key is written as null, and that unknown or misspelt
 * keys are refused. They also show that the top level must be an array, that trailing text fails,
 * and that duplicate entries are kept as they are.
 */
#include "records/capabilities/binding.h"

#include <gtest/gtest.h>

#include "records/record_writer.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::ReadCase;

// Because success is written back compactly, each expected string also fixes member order and how
// nulls are filled in.
std::string bindings_outcome(std::string_view text) {
  auto read = read_bindings(text);
  if (!read) return "error: " + read.error().text();
  return to_compact(*read).value();
}

// A parameterised fixture with no state of its own; each ReadCase pairs a body with its expected
// outcome.
class BindingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BindingsRead, ReadsOrFailsExactly) {
  // The body is streamed on failure so the failing case can be identified.
  EXPECT_EQ(bindings_outcome(GetParam().body), GetParam().expected) << GetParam().body;
}

// In the duplicate-key map, the last value wins ("z" ends as "p3") and keys come out sorted. Error
// columns point into the body, for example column 26 just after "dataSourceId".
INSTANTIATE_TEST_SUITE_P(Option, BindingsRead, ::testing::Values(
    ReadCase{"[]", "[]"},
    ReadCase{" \n[ ]\t", "[]"},
    ReadCase{R"([{"key":"k","data_source_id":"d"}])", R"([{"key":"k","data_source_id":"d","property_ids_by_key":null}])"},
    ReadCase{R"([{"key":"k","data_source_id":"d","property_ids_by_key":null}])",
             R"([{"key":"k","data_source_id":"d","property_ids_by_key":null}])"},
    ReadCase{R"([{"key":"k","data_source_id":"d","property_ids_by_key":{}}])",
             R"([{"key":"k","data_source_id":"d","property_ids_by_key":{}}])"},
    ReadCase{R"([{"key":"k","data_source_id":"d","property_ids_by_key":{"z":"p1","a":"p2","z":"p3"}}])",
             R"([{"key":"k","data_source_id":"d","property_ids_by_key":{"a":"p2","z":"p3"}}])"},
    ReadCase{R"([{"key":"k","data_source_id":"d","property_ids_by_key":{"a":1}}])",
             "error: invalid type: integer `1`, expected a string at line 1 column 61"},
    // Unknown members are refused, camelCase and misspelt forms of its own keys included.
    ReadCase{R"([{"key":"k","dataSourceId":"d"}])",
             "error: unknown field `dataSourceId`, expected one of `key`, `data_source_id`, `property_ids_by_key` "
             "at line 1 column 26"},
    ReadCase{R"([{"key":"k","data_source_id":"d","property_id_by_key":{}}])",
             "error: unknown field `property_id_by_key`, expected one of `key`, `data_source_id`, "
             "`property_ids_by_key` at line 1 column 53"},
    ReadCase{R"([{"key":"k","data_source_id":"d","note":null}])",
             "error: unknown field `note`, expected one of `key`, `data_source_id`, `property_ids_by_key` "
             "at line 1 column 39"},
    ReadCase{R"([{"key":"k"}])", "error: missing field `data_source_id` at line 1 column 12"},
    ReadCase{R"([["k","d",null]])", R"([{"key":"k","data_source_id":"d","property_ids_by_key":null}])"},
    ReadCase{R"([["k","d"]])", "error: invalid length 2, expected struct DataSourceBinding with 3 elements at line 1 column 10"},
    ReadCase{R"({"key":"k","data_source_id":"d"})", "error: invalid type: map, expected a sequence at line 1 column 1"},
    ReadCase{R"([] [])", "error: trailing characters at line 1 column 4"},
    ReadCase{R"([{"key":"k","data_source_id":"d"},{"key":"k","data_source_id":"d"}])",
             R"([{"key":"k","data_source_id":"d","property_ids_by_key":null},{"key":"k","data_source_id":"d","property_ids_by_key":null}])"}));

}  // namespace
}  // namespace brv::records
