// The import's column mapping (mapping file, --map, --date-format) and the
// input-format check.

#include "commands/ravo/rows_import/mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/ravo/rows_import/input_format.h"
#include "support/temp_dir.h"

namespace brv::commands::ravo::rows_import::mapping_test {
namespace {

using records::MappingEntry;

// "dest=source[|format]; ..." for a mapping, or "<kind>: message" for an error.
std::string shown(const Result<ImportMapping>& mapping) {
  // An error shows as a kind label and its message, then " <- " and the cause's text when source
  // is set; kinds other than usage, io and json collapse to "other".
  if (!mapping) {
    const CliError& e = mapping.error();
    std::string kind = e.kind() == CliError::Kind::Usage ? "usage" : e.kind() == CliError::Kind::Io ? "io"
                       : e.kind() == CliError::Kind::Json ? "json" : "other";
    std::string out = kind + ": " + e.message();
    if (e.source()) out += " <- " + e.source()->text();
    return out;
  }
  std::string out;
  // Entries come out in the mapping's own iteration order, which the expected strings show sorted
  // by destination, not by file or flag order.
  for (const auto& [destination, entry] : *mapping) {
    if (!out.empty()) out += "; ";
    out += destination + "=" + entry.source;
    if (entry.format) out += "|" + *entry.format;
  }
  return out;
}

TEST(SplitDestinationAssignment, SplitsAtTheFirstEqualsSign) {
  // Only the first '=' splits, so later ones stay in the value.
  auto split = split_destination_assignment("a=b=c", "--map");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->destination, "a");
  EXPECT_EQ(split->value, "b=c");

  // No trimming: spaces stay on both parts.
  auto spaced = split_destination_assignment(" a = b ", "--map");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->destination, " a ");
  EXPECT_EQ(spaced->value, " b ");

  struct Case {
    std::string value;
    std::string flag;
    std::string message;
  };
  // An empty side and a missing '=' give different messages, each starting with the flag name
  // passed in.
  const std::vector<Case> refused = {
      {"=Header", "--map", "--map destination and value cannot be empty."},
      {"dest=", "--map", "--map destination and value cannot be empty."},
      {"=", "--date-format", "--date-format destination and value cannot be empty."},
      {"dest", "--map", "--map must use DESTINATION=VALUE."},
      {"", "--date-format", "--date-format must use DESTINATION=VALUE."},
  };
  for (const Case& c : refused) {
    auto result = split_destination_assignment(c.value, c.flag);
    ASSERT_FALSE(result) << c.value;
    EXPECT_EQ(result.error().kind(), CliError::Kind::Usage);
    EXPECT_EQ(result.error().message(), c.message);
  }
}

TEST(BuildImportMapping, CombinesFileMapsAndDateFormats) {
  testing::TempDir dir;
  const auto file = dir / "mapping.json";
  // The raw text repeats "email" and the later "Mail" wins; "seen" has a null format, which reads
  // as no format.
  testing::write_file(file, R"({
    "email": "E-mail",
    "born": {"source": "Birthday", "format": "%d.%m.%Y"},
    "seen": {"source": "Seen", "format": null},
    "email": "Mail"
  })");

  struct Case {
    std::string name;
    bool with_file;
    std::vector<std::string> maps;
    std::vector<std::string> formats;
    std::string expected;
  };
  const std::string bad_map = "usage: --map must use DESTINATION=VALUE.";
  // A destination may be mapped only once across file and --map; a --date-format needs a mapping
  // for its destination and may add a format only where none exists yet, whether the entry is
  // plain or detailed.
  const std::vector<Case> cases = {
      {"nothing", false, {}, {}, ""},
      {"file alone; a repeated destination keeps the later member", true, {}, {},
       "born=Birthday|%d.%m.%Y; email=Mail; seen=Seen"},
      {"maps in order; the value may hold equals signs", false, {"a=b=c", "day=Day"}, {"day=%m/%d/%Y"},
       "a=b=c; day=Day|%m/%d/%Y"},
      {"a format for a detailed entry without one", true, {}, {"seen=%H:%M"},
       "born=Birthday|%d.%m.%Y; email=Mail; seen=Seen|%H:%M"},
      {"a format for a plain file entry", true, {}, {"email=%Y"}, "born=Birthday|%d.%m.%Y; email=Mail|%Y; seen=Seen"},
      {"destination in the file and in --map", true, {"email=Email"}, {},
       "usage: Destination column email is mapped more than once."},
      {"destination twice in --map", false, {"a=X", "a=Y"}, {}, "usage: Destination column a is mapped more than once."},
      {"format without a mapping", false, {"a=X"}, {"b=%Y"},
       "usage: --date-format destination b also needs --map or a mapping-file entry."},
      {"second format from the command line", false, {"a=X"}, {"a=%Y", "a=%d"},
       "usage: Destination column a has more than one date format."},
      {"format on top of the file's format", true, {}, {"born=%Y"},
       "usage: Destination column born has more than one date format."},
      {"--map without equals sign", false, {"dest"}, {}, bad_map},
      {"--map with empty destination", false, {"=H"}, {}, "usage: --map destination and value cannot be empty."},
      {"--map with empty value", false, {"dest="}, {}, "usage: --map destination and value cannot be empty."},
      {"--date-format without equals sign", false, {"a=X"}, {"a"}, "usage: --date-format must use DESTINATION=VALUE."},
  };
  for (const Case& c : cases) {
    // nullopt stands for no mapping file.
    auto mapping = build_import_mapping(c.with_file ? std::optional<std::filesystem::path>(file) : std::nullopt,
                                        c.maps, c.formats);
    EXPECT_EQ(shown(mapping), c.expected) << c.name;
  }
}

TEST(BuildImportMapping, FileFailures) {
  testing::TempDir dir;
  struct Case {
    std::string content;
    std::string source;
  };
  const std::string mismatch = "data did not match any variant of untagged enum MappingEntry";
  // An entry must be a string or an object with one source and an optional format; a number, an
  // object without source or with source twice each fail, reporting the position where parsing
  // stopped.
  const std::vector<Case> cases = {
      {R"({"a": 1})", mismatch + " at line 1 column 7"},
      {R"({"a": {"format": "%Y"}})", mismatch + " at line 1 column 22"},
      {R"({"a": {"source": "x", "source": "y"}})", mismatch + " at line 1 column 36"},
      {R"(["a"])", "invalid type: sequence, expected a map at line 1 column 1"},
      {R"("a")", "invalid type: string \"a\", expected a map at line 1 column 3"},
      {R"({"a": "x"} {})", "trailing characters at line 1 column 12"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  // Each case overwrites the same file; the expected text is the json kind, a fixed prefix with
  // the path, then the parser's message.
  const auto file = dir / "m.json";
  for (const Case& c : cases) {
    testing::write_file(file, c.content);
    EXPECT_EQ(shown(build_import_mapping(file, {}, {})),
              "json: Failed to parse mapping file " + file.string() + " <- " + c.source)
        << c.content;
  }

  const auto missing = dir / "missing.json";
  // Reading failures are io rather than json: a missing file, a byte that is not valid UTF-8, and
  // a directory.
  EXPECT_EQ(shown(build_import_mapping(missing, {}, {})),
            "io: Failed to read mapping file " + missing.string() + " <- No such file or directory (os error 2)");
  testing::write_file(file, "{\"a\": \"\xFF\"}");
  EXPECT_EQ(shown(build_import_mapping(file, {}, {})),
            "io: Failed to read mapping file " + file.string() + " <- stream did not contain valid UTF-8");
  EXPECT_EQ(shown(build_import_mapping(dir.path(), {}, {})),
            "io: Failed to read mapping file " + dir.path().string() + " <- not a regular file");
}

TEST(CheckImportInputFormat, NeedsACsvExtensionOrTheOption) {
  struct Case {
    std::string file;
    bool given;
    bool passes;
  };
  // Matching ignores case and looks only at the last path component; a lone ".csv" and a space
  // before the dot still pass, "rows." and "rows.csvx" fail, and given set to true accepts any
  // name.
  const std::vector<Case> cases = {
      {"rows.csv", false, true},    {"dir/rows.CSV", false, true}, {"rows.Csv", false, true},
      {"a.b.csv", false, true},     {"rows.txt", false, false},    {"rows", false, false},
      {"rows.csvx", false, false},  {".csv", false, true},         {"rows.", false, false},
      {"dir.csv/rows", false, false}, {"t1 .csv", false, true},     {"rows.c\xC5\x9Bv", false, false},
      {"rows.txt", true, true},     {"rows", true, true},
  };
  for (const Case& c : cases) {
    Status status = check_import_input_format(c.given, c.file);
    EXPECT_EQ(status.ok(), c.passes) << c.file;
    if (!status) {
      EXPECT_EQ(status.error().kind(), CliError::Kind::Usage);
      EXPECT_EQ(status.error().message(), "Cannot infer the input format. Pass --input-format csv.");
      // The refusal carries no hint.
      EXPECT_FALSE(status.error().hint());
    }
  }
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import::mapping_test
