// `brv ravo rows import --dry-run` validating a large CSV file (about 100
// bytes a row) against python3's csv module reading the same file, in one
// run. Prints the median times and brv's speed-up over python3 beside the
// goal (at least 1.5x), brv's peak memory beside its goal (under 64 MiB),
// and the time per row at a quarter of the size and at the whole, which must
// stay the same (linear).
//
//   import_bench [MEGABYTES] [RUNS] [ROW_BYTES]    (default 200 MB, 3 runs, 100)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_kit.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalSpeedUp = 1.5;
constexpr long kGoalPeakKib = 64 * 1024;

const char* const kSchema = R"({"table":{"id":"t1","name":"items","title":"Items","physicalName":"p","status":"active"},
  "columns":[
    {"id":"c1","name":"id","title":"ID","physicalName":"p1","type":"number","mutability":"read_write","status":"active","selectOptions":[]},
    {"id":"c2","name":"name","title":"Name","physicalName":"p2","type":"text","mutability":"read_write","status":"active","selectOptions":[]},
    {"id":"c3","name":"city","title":"City","physicalName":"p3","type":"text","mutability":"read_write","status":"active","selectOptions":[]},
    {"id":"c4","name":"note","title":"Note","physicalName":"p4","type":"text","mutability":"read_write","status":"active","selectOptions":[]}],
  "uniqueConstraints":[{"id":"u1","columnIds":["c1"],"status":"active"}]})";

// About `bytes` of rows of about `row_bytes` each; returns the row count.
std::size_t write_csv(const std::string& path, std::size_t bytes, std::size_t row_bytes) {
  static const char* const kCities[] = {"Zürich", "Berlin", "São Paulo", "Tokyo 東京", "Oslo", "Lyon"};
  std::ofstream out(path, std::ios::binary);
  out << "id,name,city,note\n";
  std::size_t written = 0, rows = 0;
  std::string line;
  while (written < bytes) {
    // The note is quoted (it holds a comma) and padded to the row size.
    line = std::to_string(rows) + ",Item number " + std::to_string(rows * 7919 % 100000) + "," + kCities[rows % 6] +
           ",\"note, with a comma ";
    const std::size_t pad = row_bytes > line.size() + 2 ? row_bytes - line.size() - 2 : 0;
    line += std::string(pad, 'x') + "\"\n";
    out << line;
    written += line.size();
    ++rows;
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 200;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::size_t row_bytes = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 100;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;
  brv::bench::BenchServer server([](const brv::bench::BenchRequest&) {
    brv::bench::BenchReply reply;
    reply.body = kSchema;
    return reply;
  });
  auto env = brv::bench::brv_env(dir.path().string(), server.base_url());
  env.push_back({"TMPDIR", dir.path().string()});
  env.push_back({"BRIVEL_CLI_EXPERIMENTS", "ravo"});
  const std::string python =
      "import csv, sys\n"
      "n = 0\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f):\n"
      "        n += 1\n";

  std::printf("ravo rows import --dry-run, rows of about %zu bytes (median of %d)\n", row_bytes, runs);
  double per_row[2] = {0, 0};
  int step = 0;
  for (const std::size_t size : {megabytes / 4, megabytes}) {
    const std::string path = (dir / ("rows-" + std::to_string(size) + ".csv")).string();
    const std::size_t rows = write_csv(path, size * 1024 * 1024, row_bytes);
    brv::bench::RunSpec ours;
    ours.argv = {brv::bench::brv_path(), "ravo", "rows", "import", "t1", path, "--dry-run"};
    ours.env = env;
    brv::bench::RunSpec theirs;
    theirs.argv = {"/usr/bin/python3", "-c", python, path};
    auto both = brv::bench::side_by_side(runs, ours, theirs);
    if (!both) return 1;
    const auto& [b, p] = *both;
    const double speed_up = p.seconds / b.seconds;
    per_row[step++] = b.seconds / static_cast<double>(rows);
    std::printf("  %4zu MB, %zu rows: brv %.3f s, python3 csv %.3f s, speed-up %.2f (goal >= %.1f: %s)\n", size, rows,
                b.seconds, p.seconds, speed_up, kGoalSpeedUp, speed_up >= kGoalSpeedUp ? "met" : "missed");
    std::printf("           brv peak RSS %.1f MiB (goal < 64: %s)\n", brv::bench::mib(b.peak_kib),
                b.peak_kib < kGoalPeakKib ? "met" : "missed");
    std::remove(path.c_str());
  }
  std::printf("  time per row, whole against a quarter: %.2f (linear: %s)\n", per_row[1] / per_row[0],
              per_row[1] / per_row[0] <= 1.25 ? "yes" : "no");
  return 0;
}
