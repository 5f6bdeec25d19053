// `brv datasources query --limit 10000` paging through 100 pages of 100
// rows from the loopback server, against curl making the same 101 requests
// (the data source, then each page by its cursor) over one connection, in
// one run. Prints the median times and their ratio beside the goal (at most
// 1.3x curl), for the table and the JSON output, and brv's peak memory at
// 10 and at 100 pages, which must stay flat in the page count.
//
//   datasource_query_bench [RUNS]     (default 5)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_kit.h"
#include "support/temp_dir.h"

namespace {

// The goal is met when brv's median wall time is at most 1.3 times curl's.
constexpr double kGoalRatio = 1.3;
constexpr const char* kSource = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
constexpr int kRowsPerPage = 100;

// Row ids continue across pages, e.g. page 3, row 5 is item 305. Every page but the last has
// has_more true and names cursor-(page+1), and the last has a null next_cursor.
std::string page_json(int page, int pages) {
  std::string body = R"({"object":"list","results":[)";
  for (int row = 0; row < kRowsPerPage; ++row) {
    const int n = page * kRowsPerPage + row;
    if (row > 0) body += ',';
    body += R"({"object":"page","id":"page-)" + std::to_string(n) + R"(","properties":{)";
    body += R"("Name":{"type":"title","title":[{"plain_text":"Item )" + std::to_string(n) + R"("}]},)";
    body += R"("Notes":{"type":"rich_text","rich_text":[{"plain_text":"caf\u00e9 note "},{"plain_text":")" +
            std::to_string(n % 97) + R"("}]},)";
    body += R"("Amount":{"type":"number","number":)" + std::to_string(n % 1000) + ".25},";
    body += R"("Status":{"type":"select","select":{"name":")" + std::string(n % 3 ? "Open" : "Done") + R"("}},)";
    body += R"("Due":{"type":"date","date":{"start":"2026-01-)" + std::to_string(10 + n % 18) + R"("}},)";
    body += R"("Done":{"type":"checkbox","checkbox":)" + std::string(n % 2 ? "true" : "false") + "}}}";
  }
  body += R"(],"has_more":)";
  body += page + 1 < pages ? R"(true,"next_cursor":"cursor-)" + std::to_string(page + 1) + "\"}" : "false,\"next_cursor\":null}";
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int kPages = 100;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;
  std::vector<std::string> pages;
  for (int page = 0; page < kPages; ++page) pages.push_back(page_json(page, kPages));
  const std::string source = R"({"object":"data_source","id":")" + std::string(kSource) + R"(","properties":{}})";

  // A GET gets the data source description. Any other request is a query whose page comes from
  // "cursor-N" in its body, 8 being that marker's length, and a body without a cursor, like the
  // first query's, gets page 0.
  brv::bench::BenchServer server([&](const brv::bench::BenchRequest& request) {
    brv::bench::BenchReply reply;
    if (request.method == "GET") {
      reply.body = source;
      return reply;
    }
    int page = 0;
    if (const std::size_t at = request.body.find("\"cursor-"); at != std::string::npos) {
      page = std::atoi(request.body.c_str() + at + 8);
    }
    // The modulo keeps any page number in range, e.g. cursor-150 serves page 50.
    reply.body = pages[static_cast<std::size_t>(page) % pages.size()];
    return reply;
  });
  const std::string base = server.base_url();
  const std::string source_url = base + "/v1/data_sources/" + kSource;

  const std::string config = (dir / "curl.cfg").string();
  {
    std::ofstream out(config);
    auto common = [&out] {
      out << "silent\nshow-error\nfail\nheader = \"Authorization: Bearer tok-bench\"\n"
          << "header = \"Brivel-Version: 2026-03-11\"\noutput = \"/dev/null\"\n";
    };
    common();
    out << "url = \"" << source_url << "\"\n";
    // Each next starts a request with its own options, so the file describes 101 requests. The
    // first is the GET, then come 100 POSTs, the first without start_cursor and page N with
    // cursor-N, all sent by one curl process.
    for (int page = 0; page < kPages; ++page) {
      out << "next\n";
      common();
      out << "header = \"Content-Type: application/json\"\n";
      out << "data = \"{\\\"page_size\\\":100" << (page ? ",\\\"start_cursor\\\":\\\"cursor-" + std::to_string(page) + "\\\"" : "")
          << "}\"\n";
      out << "url = \"" << source_url << "/query\"\n";
    }
  }

  auto env = brv::bench::brv_env(dir.path().string(), base);
  env.push_back({"BRIVEL_API_DOCS_BASE_URL", base});
  env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  brv::bench::RunSpec theirs;
  theirs.argv = {"curl", "--config", config};

  std::printf("datasources query, %d pages of %d rows (median of %d)\n", kPages, kRowsPerPage, runs);
  // The table output, with no extra flag, is measured first and then --json, each against the same
  // curl spec.
  for (const std::string mode : {"", "--json"}) {
    brv::bench::RunSpec ours;
    ours.argv = {brv::bench::brv_path(), "datasources", "query", kSource, "--limit", "10000"};
    if (!mode.empty()) ours.argv.push_back(mode);
    ours.env = env;
    auto both = brv::bench::side_by_side(runs, ours, theirs);
    brv::bench::RunSpec few = ours;
    // Index 5 is the --limit value, so this single run fetches 1000 rows, 10 pages, as the small
    // side of the flat-memory check.
    few.argv[5] = "1000";
    auto small = brv::bench::median_of(1, few);
    if (!both || !small) return 1;
    const auto& [b, c] = *both;
    const double ratio = b.seconds / c.seconds;
    const char* label = mode.empty() ? "table" : "json";
    std::printf("  %-5s brv %.3f s, curl %.3f s, ratio %.2f (goal <= %.1f: %s)\n", label, b.seconds, c.seconds, ratio,
                kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
    std::printf("        brv peak RSS %.1f MiB at 100 pages, %.1f MiB at 10 pages (+%.3f MiB a page)\n",
                brv::bench::mib(b.peak_kib), brv::bench::mib(small->peak_kib),
                (brv::bench::mib(b.peak_kib) - brv::bench::mib(small->peak_kib)) / 90.0);
  }
  return 0;
}
