/*
 * Checks two predicates on plain scalar text: whether the YAML 1.2 core schema reads it as a null,
 * boolean, integer or float, and whether YAML 1.1 or 1.2 would read it as any non-string. Each row
 * gives both answers, so rows true only for the second mark text typed by the 1.1 rules alone, and
 * rows false for both stay strings.
 */
#include "yaml/yaml_scalars.h"

#include <gtest/gtest.h>

namespace brv::yaml {
namespace {

TEST(YamlScalarsTest, TypesPlainScalars) {
  struct Case {
    const char* text;
    bool core;    // the YAML 1.2 core schema takes it for a non-string
    bool either;  // YAML 1.1 or 1.2 does
  };
  // Each row marked true for core is also marked true for either; "1:30" and "190:20:30.15" count
  // under 1.1, while "1:60", "inf" and "0x" are strings under both.
  const Case cases[] = {
      {"", true, true},           {"~", true, true},          {"null", true, true},
      {"NULL", true, true},       {"True", true, true},       {"false", true, true},
      {"123", true, true},        {"-7", true, true},         {"+0", true, true},
      {"0o17", true, true},       {"0x1F", true, true},       {"1.5", true, true},
      {".5", true, true},         {"1.", true, true},         {"1e3", true, true},
      {"-1.5E-3", true, true},    {".inf", true, true},       {"-.Inf", true, true},
      {".NaN", true, true},       {"yes", false, true},       {"No", false, true},
      {"on", false, true},        {"OFF", false, true},       {"y", false, true},
      {"0b101", false, true},     {"1_000", false, true},     {"1:30", false, true},
      {"0x1_F", false, true},     {"1.2.3", false, true},     {"190:20:30.15", false, true},
      {"Hello", false, false},    {"2024-05-01", false, false}, {"1.5x", false, false},
      {"0x", false, false},       {"e3", false, false},       {"inf", false, false},
      {"nullish", false, false},  {"1:60", false, false},     {"--1", false, false},
  };
  // The text is streamed into the failure message, so a failing row names its own input.
  for (const Case& c : cases) {
    EXPECT_EQ(core_schema_reads_as_non_string(c.text), c.core) << c.text;
    EXPECT_EQ(yaml_reads_as_non_string(c.text), c.either) << c.text;
  }
}

}  // namespace
}  // namespace brv::yaml
