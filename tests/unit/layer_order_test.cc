// The layers of the source tree as a table of allowed includes: each node of
// src/ (a top folder; in commands/ a family, or "commands" for the files of
// the folder itself, see support/include_graph.h) names the nodes it may
// include. The table is the real include graph: a new edge is a decision
// taken here, and a new folder must get its row before it can be built on.
// Libraries rank below the commands; a command family includes only
// commands/shared, the files of commands/ itself (the context, the API
// session), its own folder and the libraries; only the workers family
// includes the workers terminal UI.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/include_graph.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

using NodeRow = std::set<std::string>;

// The libraries, lowest first, each with the libraries it includes.
const std::map<std::string, NodeRow> kLibraryRows = {
    {"error", {}},
    {"text", {}},
    {"yaml", {}},
    {"json", {"error", "text"}},
    {"records", {"error", "json", "text"}},
    {"ids", {"error", "text"}},
    {"platform", {"error", "records", "text"}},
    {"unicode", {"platform", "text"}},
    {"csv", {"error", "platform", "text"}},
    {"output", {"error", "json", "platform", "records", "text"}},
    {"cli", {"error", "output", "text"}},
    {"dotenv", {"error", "json", "output", "platform", "text"}},
    {"config", {"error", "ids", "platform", "records", "text"}},
    {"tls", {"config", "platform"}},
    {"api", {"cli", "config", "error", "json", "output", "platform", "records", "text", "tls"}},
    {"public_api", {"api", "config", "error", "ids", "json", "output", "platform", "text"}},
    {"package_manager", {"config", "error", "json", "platform", "text"}},
    {"archive", {"api", "error", "output", "platform", "text"}},
    {"source_tree", {"archive", "error", "package_manager", "platform", "text"}},
    {"templates", {"api", "cli", "config", "error", "platform", "records", "text"}},
    {"completions", {"cli", "config", "error", "json", "output", "platform", "records", "text"}},
    {"tui", {"error", "output", "platform", "text", "unicode"}},
    {"workers_ui", {"api", "config", "error", "output", "platform", "records", "text", "tui", "unicode"}},
};

AllowedEdges layer_allowed_edges() {
  AllowedEdges allowed;
  allowed.rows = kLibraryRows;
  // What every command sees (the context, the API session, the leaf-run
  // helpers), and what it is built on.
  allowed.rows["commands"] = {"api", "config", "error", "output", "platform", "public_api"};
  // A command family (commands/shared included): the commands' common
  // ground and every library.
  allowed.family_row = {"commands/shared", "commands"};
  for (const auto& [library, row] : kLibraryRows) allowed.family_row.insert(library);
  // The workers terminal UI is the workers family's own: no other family
  // builds on it.
  allowed.family_row.erase("workers_ui");
  allowed.rows["commands/workers"] = allowed.family_row;
  allowed.rows["commands/workers"].insert("workers_ui");
  allowed.top = {"main"};
  return allowed;
}

fs::path layer_source_root() { return fs::path(BRV_TESTS_SOURCE_DIR).parent_path() / "src"; }

TEST(LayerOrderTest, EveryNodeHasARow) {
  ASSERT_TRUE(fs::is_directory(layer_source_root())) << layer_source_root();
  const AllowedEdges allowed = layer_allowed_edges();
  std::set<std::string> missing;
  for (const auto& [path, text] : read_sources(layer_source_root())) {
    if (!allowed.has_row(node_of(path))) missing.insert(node_of(path));
  }
  EXPECT_EQ(missing, std::set<std::string>{});
}

TEST(LayerOrderTest, IncludeGraphStaysInsideTheTable) {
  const std::map<std::string, std::string> sources = read_sources(layer_source_root());
  ASSERT_GT(sources.size(), 100u);
  const std::vector<IncludeEdge> edges = include_edges(sources);
  ASSERT_GT(edges.size(), 100u);  // the parser found the graph at all
  EXPECT_EQ(disallowed_edges(edges, layer_allowed_edges()), std::vector<std::string>{});
}

// The rows rank the libraries: no library reaches back to itself through
// others, so no edge can be added in both directions.
TEST(LayerOrderTest, LibraryRowsHaveNoCycle) {
  std::map<std::string, int> state;  // 1: on the current path, 2: done
  std::string cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    if (state[node] == 2) return false;
    if (state[node] == 1) {
      cycle = node;
      return true;
    }
    state[node] = 1;
    if (const auto row = kLibraryRows.find(node); row != kLibraryRows.end()) {
      for (const std::string& next : row->second) {
        if (visit(next)) return true;
      }
    }
    state[node] = 2;
    return false;
  };
  for (const auto& [library, row] : kLibraryRows) {
    EXPECT_FALSE(visit(library)) << "cycle through " << cycle;
    for (const std::string& to : row) EXPECT_TRUE(kLibraryRows.count(to)) << library << " -> " << to;
  }
}

// --- the parser and the checker on small trees -------------------------------

TEST(IncludeGraphTest, FindsEveryDirectiveForm) {
  const std::string text =
      "#include \"a/b.h\"\n"
      "#include <c/d.h>\n"
      "#  include \"e/f.h\"\n"
      "  #\tinclude<g/h.h>\n"
      "#include \"../commands/context.h\"\n"
      "#pragma once\n"
      "#define include \"x/y.h\"\n"
      "#include_next <z.h>\n"
      "int include = 0;  // #include \"q/r.h\"\n"
      "#include \"unterminated\n";
  const std::vector<IncludeDirective> expected = {
      {"a/b.h", false}, {"c/d.h", true}, {"e/f.h", false}, {"g/h.h", true}, {"../commands/context.h", false},
  };
  EXPECT_EQ(find_includes(text), expected);
}

TEST(IncludeGraphTest, ResolvesAgainstTheIncludingFileThenTheSourceRoot) {
  const std::set<std::string> tops = {"commands", "platform", "error"};
  const std::set<std::string> files = {"platform/helper.h", "platform/commands/local.h", "commands/context.h"};
  const auto exists = [&files](const std::string& path) { return files.count(path) > 0; };
  struct Case {
    IncludeDirective directive;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"commands/context.h", true}, "commands/context.h"},
      {{"commands/context.h", false}, "commands/context.h"},
      {{"../commands/context.h", false}, "commands/context.h"},
      {{"./helper.h", false}, "platform/helper.h"},
      {{"helper.h", false}, "platform/helper.h"},
      {{"commands/local.h", false}, "platform/commands/local.h"},  // beside the file first
      {{"commands/./x/../context.h", true}, "commands/context.h"},
      {{"../../outside.h", false}, ""},
      {{"fmt/format.h", true}, ""},
      {{"string", true}, ""},
      {{"commands", true}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_include(c.directive, "platform/file_read.cc", tops, exists), c.expected) << c.directive.target;
  }
}

TEST(IncludeGraphTest, NodesSplitCommandsByFamily) {
  EXPECT_EQ(node_of("platform/unique_fd.h"), "platform");
  EXPECT_EQ(node_of("commands/context.h"), "commands");
  EXPECT_EQ(node_of("commands/api_session.cc"), "commands");
  EXPECT_EQ(node_of("commands/ravo/rows_import/mapping.cc"), "commands/ravo");
  EXPECT_EQ(node_of("workers_ui/app/app.h"), "workers_ui");
}

TEST(IncludeGraphTest, RefusesEdgesOutsideTheTable) {
  const std::map<std::string, std::string> sources = {
      {"error/cli_error.h", ""},
      {"commands/context.h", "#include \"error/cli_error.h\"\n"},
      {"commands/shared/pagination.h", "#include \"commands/context.h\"\n"},
      {"commands/ravo/rows.cc", "#include \"commands/shared/pagination.h\"\n#include \"commands/ravo/rows.h\"\n"},
      {"commands/ravo/rows.h", ""},
      {"commands/workers/list.cc", "#include \"commands/ravo/rows.h\"\n"},
      {"platform/angled.cc", "#include <commands/context.h>\n"},
      {"platform/spaced.cc", "#  include \"commands/context.h\"\n"},
      {"platform/relative.cc", "#include \"../commands/context.h\"\n"},
      {"platform/fine.cc", "#include \"../error/cli_error.h\"\n#include <string>\n"},
      {"main/main.cc", "#include \"commands/ravo/rows.h\"\n"},
  };
  AllowedEdges allowed;
  allowed.rows = {{"error", {}}, {"platform", {"error"}}, {"commands", {"error"}}};
  allowed.family_row = {"commands/shared", "commands", "error", "platform"};
  allowed.top = {"main"};
  const std::vector<std::string> expected = {
      "commands/workers/list.cc includes commands/ravo/rows.h (commands/workers -> commands/ravo)",
      "platform/angled.cc includes commands/context.h (platform -> commands)",
      "platform/relative.cc includes commands/context.h (platform -> commands)",
      "platform/spaced.cc includes commands/context.h (platform -> commands)",
  };
  EXPECT_EQ(disallowed_edges(include_edges(sources), allowed), expected);
  EXPECT_TRUE(allowed.has_row("commands/ravo"));
  EXPECT_FALSE(allowed.has_row("tui"));
}

// The real table refuses the includes a newcomer might plant.
TEST(LayerOrderTest, RefusesPlantedIncludes) {
  const AllowedEdges allowed = layer_allowed_edges();
  std::map<std::string, std::string> sources = read_sources(layer_source_root());
  sources["platform/planted_angled.cc"] = "#include <commands/context.h>\n";
  sources["platform/planted_relative.cc"] = "#include \"../commands/context.h\"\n";
  sources["tui/planted.cc"] = "#include \"workers_ui/app/app.h\"\n";
  sources["commands/ravo/planted.cc"] = "# include \"commands/datasources/datasources_args.h\"\n";
  sources["archive/planted.cc"] = "#include \"commands/shared/pagination.h\"\n";
  sources["commands/apps/planted.cc"] = "#include \"workers_ui/session/run_tui.h\"\n";
  sources["commands/shared/planted.cc"] = "#include \"workers_ui/app/app.h\"\n";
  const std::vector<std::string> expected = {
      "archive/planted.cc includes commands/shared/pagination.h (archive -> commands/shared)",
      "commands/apps/planted.cc includes workers_ui/session/run_tui.h (commands/apps -> workers_ui)",
      "commands/ravo/planted.cc includes commands/datasources/datasources_args.h (commands/ravo -> commands/datasources)",
      "commands/shared/planted.cc includes workers_ui/app/app.h (commands/shared -> workers_ui)",
      "platform/planted_angled.cc includes commands/context.h (platform -> commands)",
      "platform/planted_relative.cc includes commands/context.h (platform -> commands)",
      "tui/planted.cc includes workers_ui/app/app.h (tui -> workers_ui)",
  };
  EXPECT_EQ(disallowed_edges(include_edges(sources), allowed), expected);
}

}  // namespace
}  // namespace brv::testing
