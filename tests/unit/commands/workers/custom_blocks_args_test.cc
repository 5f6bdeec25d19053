/*
 * Tests the argument parsing of the customblocks command group under workers. Each subcommand's
 * words go through custom_blocks_commands_from_matches into its Args record, which is compared
 * whole or field by field. Usage errors are checked by error kind and a fragment of the message.
 * Help tests pin usage lines and long-help epilogues byte for byte, including the ANSI
 * bold-underline headings. The last test calls cli::read_args directly on matches defined by hand.
 */
#include "commands/workers/custom_blocks_args.h"

#include <gtest/gtest.h>

#include "unit/commands/workers/workers_args_test_util.h"

namespace brv::commands::workers {
namespace {

namespace cb = custom_block;

// kDigits and kCanonical are one ID written without and with dashes, and so are kBlockDigits and
// kBlockCanonical. The parsed IDs are expected in the dashed lowercase form.
const std::string kDigits = "1f2e3d4c5b6a47988796a5b4c3d2e1f0";
const std::string kCanonical = "1f2e3d4c-5b6a-4798-8796-a5b4c3d2e1f0";
const std::string kBlockDigits = "99887766554433221100ffeeddccbbaa";
const std::string kBlockCanonical = "99887766-5544-3322-1100-ffeeddccbbaa";

// `brv workers customblocks …`
const testing::CommandLine& blocks_line() {
  // A function-local static: the command line is built on first use and shared by every test here.
  static const testing::CommandLine line = testing::workers_line().under("customblocks");
  return line;
}

// Parses the words, with optional environment variables, and expects success and the Args
// alternative of the result. On either failure it records a non-fatal failure and returns a
// default Args, so the calling test goes on instead of reading a wrong alternative.
template <typename Args>
Args read_ok(const std::vector<std::string>& words, std::map<std::string, std::string> env = {}) {
  auto result = blocks_line().read(&cb::custom_blocks_commands_from_matches, words, std::move(env));
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
  if (!result.ok()) return Args{};
  EXPECT_TRUE(std::holds_alternative<Args>(*result));
  return std::holds_alternative<Args>(*result) ? std::get<Args>(*result) : Args{};
}

// The first positional is the template and the second, optional one is the directory. The template
// name is not checked against known templates at parse time.
TEST(QuickstartArgsTest, ReadsTheRecord) {
  EXPECT_EQ(read_ok<cb::quickstart::Args>({"quickstart", "no-such-template"}),
            (cb::quickstart::Args{.template_ = "no-such-template"}));
  EXPECT_EQ(read_ok<cb::quickstart::Args>({"quickstart", "kanban", "out dir", "--name", "My Board", "--json"}),
            (cb::quickstart::Args{.template_ = "kanban", .directory = "out dir", .name = "My Board", .output = {.json = true}}));
}

// Each entry names a case, its words, the expected error kind and a text the error must contain;
// an empty text checks the kind only.
TEST(QuickstartArgsTest, UsageErrors) {
  blocks_line().expect_usage_errors({
      {"no template", {"quickstart"}, cli::ErrorKind::MissingRequiredArgument, "<TEMPLATE>"},
      {"third positional", {"quickstart", "a", "b", "c"}, cli::ErrorKind::UnknownArgument, "'c'"},
      {"both modes", {"quickstart", "a", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"name twice", {"quickstart", "a", "--name", "x", "--name", "y"}, cli::ErrorKind::ArgumentRepeated, ""},
      {"template not UTF-8", {"quickstart", "bad\xc3("}, cli::ErrorKind::InvalidUtf8, ""},
      {"directory not UTF-8", {"quickstart", "a", "dir\xff"}, cli::ErrorKind::InvalidUtf8, ""},
  });
}

// The template argument must carry a completer. The long help ends with the shared environment
// section.
TEST(QuickstartArgsTest, HelpAndCompleter) {
  testing::workers_line().expect_long_help_epilogue({"customblocks", "quickstart"}, testing::kStandardEnvSection);
  const std::string help = testing::workers_line().stop_text({"customblocks", "quickstart", "-h"});
  EXPECT_NE(help.find("quickstart [OPTIONS] <TEMPLATE> [DIRECTORY]"), std::string::npos) << help;
  const cli::Command root = testing::workers_root();
  const cli::Arg* template_arg = root.find({"workers", "customblocks", "quickstart"})->find_arg("template");
  EXPECT_TRUE(static_cast<bool>(template_arg->completer()));
}

// Everything after the first "--" is forwarded unchanged, including a later "--". Without "--",
// only one positional path is accepted. The port must be between 1 and 65535, both ends included.
TEST(DevArgsTest, ReadsTheRecord) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    cb::dev::Args expected;
  };
  const std::vector<Case> cases = {
      {"nothing", {"dev"}, {}},
      {"forwarded words", {"dev", "worker", "--port", "4000", "--", "--inspect", "--host", "127.0.0.1"},
       {.path = "worker", .port = 4000, .passthrough = {"--inspect", "--host", "127.0.0.1"}}},
      {"second word after separator", {"dev", "worker", "--", "extra"}, {.path = "worker", .passthrough = {"extra"}}},
      {"separator first", {"dev", "--", "worker"}, {.passthrough = {"worker"}}},
      {"separator alone", {"dev", "--"}, {}},
      {"a second separator is forwarded", {"dev", "--", "--", "-x"}, {.passthrough = {"--", "-x"}}},
      {"lowest port", {"dev", "--port", "1"}, {.port = 1}},
      {"highest port", {"dev", "--port=65535", "--json"}, {.port = 65535, .json = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_ok<cb::dev::Args>(c.words), c.expected);
  }
}

// Path and forwarded words need not be valid UTF-8 and keep their bytes. The path is compared
// through native(), which on POSIX is the raw byte string.
TEST(DevArgsTest, RawWordsPassThroughUnchanged) {
  const std::string raw_path = "w\xff\xfeorker";
  const std::string raw_word = "--flag=\xc3\x28";
  const auto args = read_ok<cb::dev::Args>({"dev", raw_path, "--", raw_word, "ok"});
  ASSERT_TRUE(args.path.has_value());
  EXPECT_EQ(args.path->native(), raw_path);
  EXPECT_EQ(args.passthrough, (std::vector<std::string>{raw_word, "ok"}));
}

// dev accepts --json but has no --plain. An out-of-range port is reported against "--port <PORT>",
// while a non-numeric one carries the integer parse error text.
TEST(DevArgsTest, UsageErrors) {
  blocks_line().expect_usage_errors({
      {"second word without separator", {"dev", "worker", "extra"}, cli::ErrorKind::UnknownArgument, "'extra'"},
      {"port zero", {"dev", "--port", "0"}, cli::ErrorKind::ValueValidation, "--port <PORT>"},
      {"port too large", {"dev", "--port", "65536"}, cli::ErrorKind::ValueValidation, "--port <PORT>"},
      {"negative port", {"dev", "--port=-1"}, cli::ErrorKind::ValueValidation, "--port <PORT>"},
      {"port word", {"dev", "--port", "http"}, cli::ErrorKind::ValueValidation, "invalid digit found in string"},
      {"port twice", {"dev", "--port", "1", "--port", "2"}, cli::ErrorKind::ArgumentRepeated, ""},
      {"plain", {"dev", "--json", "--plain"}, cli::ErrorKind::UnknownArgument, "--plain"},
      {"json twice", {"dev", "--json", "--json"}, cli::ErrorKind::ArgumentRepeated, ""},
  });
}

// The long help must end with the paragraph after a blank line and must have no environment
// section. The short -h help leaves the paragraph out.
TEST(DevArgsTest, LongHelpEndsWithTheRecordParagraph) {
  const std::string paragraph =
      "With --json, read the startup record from stdout as soon as it arrives. Logs go to stderr. The dev shell keeps "
      "running after a ready record. See docs/HIDDEN.md for the record format.";
  const std::string long_help = testing::workers_line().stop_text({"customblocks", "dev", "--help"});
  EXPECT_TRUE(testing::ends_with(long_help, "\n\n" + paragraph + "\n")) << long_help;
  EXPECT_NE(long_help.find("dev [OPTIONS] [PATH] [-- <PASSTHROUGH>...]"), std::string::npos) << long_help;
  EXPECT_EQ(long_help.find("Environment Variables"), std::string::npos);
  const std::string short_help = testing::workers_line().stop_text({"customblocks", "dev", "-h"});
  EXPECT_EQ(short_help.find("docs/HIDDEN.md"), std::string::npos);
}

TEST(MakeArgsTest, ReadsTheRecord) {
  EXPECT_EQ(read_ok<cb::make::Args>({"make"}), cb::make::Args{});

  // A bare UUID is accepted in upper case and stored in the canonical form.
  const auto bare = read_ok<cb::make::Args>({"make", "--target", "1F2E3D4C-5B6A-4798-8796-A5B4C3D2E1F0"});
  EXPECT_EQ(bare.target, (ids::TargetRef{kCanonical, true, ids::TargetKind::Bare}));

  // For a page URL with a fragment, the fragment's block ID becomes the target and the kind is
  // UrlAnchor.
  const auto anchored = read_ok<cb::make::Args>(
      {"make", "--target", "https://www.brivel.com/acme/Notes-" + kDigits + "#" + kBlockDigits, "--key", "chart"});
  EXPECT_EQ(anchored.target, (ids::TargetRef{kBlockCanonical, false, ids::TargetKind::UrlAnchor}));
  EXPECT_EQ(anchored.key, "chart");

  // --bindings is kept as raw text. An "@path" value is not read while parsing, so a path that
  // does not exist still parses.
  EXPECT_EQ(read_ok<cb::make::Args>({"make", "--bindings", "[]"}).bindings, "[]");
  EXPECT_EQ(read_ok<cb::make::Args>({"make", "--bindings", "@/no/such/file.json", "--plain"}),
            (cb::make::Args{.bindings = "@/no/such/file.json", .output = {.plain = true}}));
}

// The --brivel-version flag wins over BRIVEL_API_VERSION, and an empty environment value counts as
// not set.
TEST(MakeArgsTest, VersionFallsBackToTheEnvironment) {
  EXPECT_EQ(read_ok<cb::make::Args>({"make"}, {{"BRIVEL_API_VERSION", "2025-09-03"}}).brivel_version, "2025-09-03");
  EXPECT_EQ(read_ok<cb::make::Args>({"make", "--brivel-version", "2026-01-01"}, {{"BRIVEL_API_VERSION", "2025-09-03"}})
                .brivel_version,
            "2026-01-01");
  EXPECT_EQ(read_ok<cb::make::Args>({"make"}, {{"BRIVEL_API_VERSION", ""}}).brivel_version, std::nullopt);
}

TEST(MakeArgsTest, UsageErrors) {
  blocks_line().expect_usage_errors({
      {"target without id", {"make", "--target", "my page"}, cli::ErrorKind::ValueValidation,
       "invalid value 'my page' for '--target <ID_OR_URL>': Invalid ID or URL `my page`. Expected a UUID or a "
       "Brivel URL."},
      {"both modes", {"make", "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {"positional", {"make", "chart"}, cli::ErrorKind::UnknownArgument, "'chart'"},
      {"key twice", {"make", "--key", "a", "--key", "b"}, cli::ErrorKind::ArgumentRepeated, ""},
  });
}

// The epilogue is compared exactly, escape codes and spacing included. The "--bindings" option
// must also appear in the short help and have a completer.
TEST(MakeArgsTest, LongHelpEpilogueByteForByte) {
  const std::string expected =
      "\x1b[1;4mBindings:\x1b[0m\n"
      "  --bindings accepts a JSON array or @path.\n"
      "  Each entry has key, data_source_id, and optional property_ids_by_key.\n"
      "  Supplied bindings replace instance overrides. Omit the flag to preserve them; [] clears them.\n"
      "  Use a data source ID, not a database ID. Run `brv datasources resolve <database-id>` to find it.\n"
      "\n"
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
      "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest version\n"
      "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
      "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
      "  BRIVEL_BASE_URL             Base URL for workers requests (default varies by --env)\n"
      "  BRIVEL_ENV                  Environment to target for saved workspace tokens (same as --env)\n"
      "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"
      "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
      "the OS keychain\n"
      "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
      "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n"
      "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
      "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)";
  testing::workers_line().expect_long_help_epilogue({"customblocks", "make"}, expected);
  const std::string help = testing::workers_line().stop_text({"customblocks", "make", "-h"});
  EXPECT_NE(help.find("--bindings <JSON|@PATH>"), std::string::npos) << help;
  const cli::Command root = testing::workers_root();
  EXPECT_TRUE(static_cast<bool>(root.find({"workers", "customblocks", "make"})->find_arg("bindings")->completer()));
}

// The ID may be a UUID in either form or a database URL with a query, and it is reduced to
// kCanonical.
TEST(SampleArgsTest, ReadsTheRecord) {
  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", kCanonical}), (cb::sample::Args{.id = kCanonical}));
  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", "https://www.brivel.com/acme/Tasks-" + kDigits + "?v=1"}).id,
            kCanonical);

  // -s and --sort may repeat; order and duplicates are kept. A trailing "desc" sets descending,
  // and a bare property name is ascending.
  const auto sorted = read_ok<cb::sample::Args>({"sample", kDigits, "-s", "Name", "--sort", "Due Date desc"});
  EXPECT_EQ(sorted.sort, (std::vector<shared::SortSpec>{{"Name", false}, {"Due Date", true}}));

  const auto twice = read_ok<cb::sample::Args>({"sample", kDigits, "--sort", "Due Date desc", "-s", "Due Date desc"});
  EXPECT_EQ(twice.sort, (std::vector<shared::SortSpec>{{"Due Date", true}, {"Due Date", true}}));

  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", kDigits, "--limit", "1"}).limit, 1u);
  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", kDigits, "--limit", "50", "--row-only"}),
            (cb::sample::Args{.id = kCanonical, .limit = 50, .row_only = true}));

  const auto schema = read_ok<cb::sample::Args>({"sample", kDigits, "--schema-only", "--out", "x.json", "--overwrite"});
  EXPECT_EQ(schema, (cb::sample::Args{.id = kCanonical, .schema_only = true, .out = "x.json", .overwrite = true}));

  // "-" for --filter-file is kept as a literal path.
  const auto stdin_filter = read_ok<cb::sample::Args>({"sample", kDigits, "--filter-file", "-"});
  EXPECT_EQ(stdin_filter.filter_file, std::filesystem::path("-"));
  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", kDigits, "--filter", "{\"and\":[]}"}).filter, "{\"and\":[]}");

  // --out accepts bytes that are not valid UTF-8, unlike --filter below.
  const auto raw_out = read_ok<cb::sample::Args>({"sample", kDigits, "--out", "data/\xff.json"});
  EXPECT_EQ(raw_out.out, std::filesystem::path("data/\xff.json"));

  EXPECT_EQ(read_ok<cb::sample::Args>({"sample", kDigits}, {{"BRIVEL_API_VERSION", "2025-09-03"}}).brivel_version,
            "2025-09-03");
}

// --limit must be 1 to 50. In "Due Date", the last word is read as a sort direction and rejected.
// --schema-only conflicts with --limit, sorting, both filter options and --row-only. --filter and
// --filter-file exclude each other. sample has neither --json nor --plain.
TEST(SampleArgsTest, UsageErrors) {
  blocks_line().expect_usage_errors({
      {"no id", {"sample"}, cli::ErrorKind::MissingRequiredArgument, "<ID_OR_URL>"},
      {"bad id", {"sample", "tasks"}, cli::ErrorKind::ValueValidation,
       "Invalid database or data source `tasks`. Expected a UUID or a link to a Brivel database."},
      {"limit zero", {"sample", kDigits, "--limit", "0"}, cli::ErrorKind::ValueValidation,
       "limit must be between 1 and 50"},
      {"limit 51", {"sample", kDigits, "--limit", "51"}, cli::ErrorKind::ValueValidation,
       "limit must be between 1 and 50"},
      {"limit word", {"sample", kDigits, "--limit", "ten"}, cli::ErrorKind::ValueValidation,
       "invalid digit found in string"},
      {"sort direction", {"sample", kDigits, "--sort", "Due Date"}, cli::ErrorKind::ValueValidation,
       "got direction `Date`"},
      {"blank sort", {"sample", kDigits, "-s", "   "}, cli::ErrorKind::ValueValidation,
       "sort cannot be empty. Use `<property>` or `<property> asc|desc`."},
      {"schema with limit", {"sample", kDigits, "--schema-only", "--limit", "5"}, cli::ErrorKind::ArgumentConflict,
       ""},
      {"row before schema", {"sample", kDigits, "--row-only", "--schema-only"}, cli::ErrorKind::ArgumentConflict, ""},
      {"schema with sort", {"sample", kDigits, "--schema-only", "-s", "Name"}, cli::ErrorKind::ArgumentConflict, ""},
      {"schema with filter", {"sample", kDigits, "--filter", "{}", "--schema-only"}, cli::ErrorKind::ArgumentConflict,
       ""},
      {"schema with filter file", {"sample", kDigits, "--schema-only", "--filter-file", "f.json"},
       cli::ErrorKind::ArgumentConflict, ""},
      {"filter and file", {"sample", kDigits, "--filter", "{}", "--filter-file", "f.json"},
       cli::ErrorKind::ArgumentConflict, ""},
      {"json", {"sample", kDigits, "--json"}, cli::ErrorKind::UnknownArgument, "--json"},
      {"plain", {"sample", kDigits, "--plain"}, cli::ErrorKind::UnknownArgument, "--plain"},
      {"limit twice", {"sample", kDigits, "--limit", "1", "--limit", "2"}, cli::ErrorKind::ArgumentRepeated, ""},
      {"filter not UTF-8", {"sample", kDigits, "--filter", "\xff"}, cli::ErrorKind::InvalidUtf8, ""},
  });
}

// Unlike make's epilogue, this one has Examples and Notes sections, and its environment list has
// no workers-only variables.
TEST(SampleArgsTest, LongHelpEpilogueByteForByte) {
  const std::string expected =
      "\x1b[1;4mExamples:\x1b[0m\n"
      "  brv workers customblocks sample <url-or-data-source-id>\n"
      "  brv workers customblocks sample <database-url> --limit 5 --sort \"Name desc\"\n"
      "  brv workers customblocks sample <data-source-id> --schema-only\n"
      "  brv workers customblocks sample <data-source-id> --out src/data/tasks.json --overwrite\n"
      "\n"
      "\x1b[1;4mNotes:\x1b[0m\n"
      "  Writes data/<key>.json by default, where <key> is the slugged data source name.\n"
      "  Pass --out /dev/stdout to print the data source instead of writing a file.\n"
      "  Appends when the sampled schema matches the file; schema conflicts require --overwrite.\n"
      "  Rows already present in the file (same id) are skipped, so re-sampling is idempotent.\n"
      "\n"
      "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
      "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
      "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest version\n"
      "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
      "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
      "  BRIVEL_ENV                  Environment to target for other CLI commands (same as --env)\n"
      "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"
      "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
      "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)";
  testing::workers_line().expect_long_help_epilogue({"customblocks", "sample"}, expected);
  const std::string help = testing::workers_line().stop_text({"customblocks", "sample", "-h"});
  EXPECT_NE(help.find("sample [OPTIONS] <ID_OR_URL>"), std::string::npos) << help;
}

// customblocks is left out of the workers help. Given alone, it fails with a help-display error
// kind whose text lists the subcommands, quickstart among them.
TEST(CustomBlocksArgsTest, GroupIsHiddenButReachable) {
  const cli::Command root = testing::workers_root();
  const std::string workers = *cli::render_help_at(root, {"workers"}, cli::HelpMode::Long);
  EXPECT_EQ(workers.find("customblocks"), std::string::npos) << workers;
  auto alone = testing::workers_line().parse({"customblocks"});
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error().kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
  EXPECT_NE(alone.error().text().find("quickstart"), std::string::npos);
}

// Each id is only defined, with no values, so read_args sees every option as absent.
TEST(CustomBlocksArgsTest, MakeReaderFallbacks) {
  cli::Matches m;
  for (const char* id : {"target", "key", "bindings", "brivel_version", "json", "plain"}) m.define(id);
  // Nothing is required: absent options stay empty and absent flags read as not given.
  auto empty = cli::read_args<cb::make::Args>(m);
  ASSERT_TRUE(empty.ok()) << empty.error().message();
  EXPECT_FALSE(empty->target.has_value());
  EXPECT_FALSE(empty->output.json);
  // A single true value for "plain" is enough for read_args to set output.plain.
  m.entry("plain").values.emplace_back(true);
  auto plain = cli::read_args<cb::make::Args>(m);
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain->output.plain);
}

}  // namespace
}  // namespace brv::commands::workers
