// Reads a generated CSV file (quoted fields with commas, doubled quotes and
// line breaks, multi-byte text) with the import's CSV reader and with
// python3's csv module in the same run, and prints the ratio of their times
// and the reader's peak memory. Each side runs in a child process of its
// own, best of three runs.
//
//   csv_bench [MEGABYTES]     (default 200)
//
// Exits 1 when the reader is slower than python3 or its process peaks at
// 32 MB or more.

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/ravo/rows_import/csv_open.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using brv::csv::CsvNext;
using brv::csv::CsvRecord;

constexpr long kMaxPeakKilobytes = 32 * 1024;

// Child mode: reads the whole file and prints the number of records.
int read_with_brv(const char* path) {
  auto reader = brv::commands::ravo::rows_import::open_csv_reader(path);
  if (!reader) {
    std::fprintf(stderr, "%s\n", reader.error().message().c_str());
    return 1;
  }
  CsvRecord record;
  std::size_t count = 0;
  CsvNext next;
  while ((next = reader->next(record)) == CsvNext::Record) ++count;
  if (next == CsvNext::Error) {
    std::fprintf(stderr, "row %llu: %s\n", static_cast<unsigned long long>(reader->error().row()),
                 reader->error().text().c_str());
    return 1;
  }
  std::printf("%zu\n", count);
  return 0;
}

// Writes about `megabytes` of CSV; returns the number of records.
std::size_t generate(const std::string& path, std::size_t megabytes) {
  static const char* const kWords[] = {"alpha", "Größe", "日本語", "naïve", "café", "Ωmega", "data", "🙂ok",
                                       "row",   "value", "zürich", "שלום",  "x",    "long-ish", "ß",   "ready"};
  std::ofstream out(path, std::ios::binary);
  out << "id,name,city,note,amount,tags\r\n";
  std::size_t written = 0, records = 1;
  std::uint64_t seed = 88172645463325252ull;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  auto words = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += kWords[next() % 16];
    }
    return s;
  };
  std::string line;
  while (written < megabytes * 1024 * 1024) {
    line.clear();
    line += std::to_string(records) + ",";
    line += "\"" + words(2) + ", " + words(1) + "\",";                       // quoted comma
    line += words(1) + ",";                                                  // plain multi-byte text
    line += "\"said \"\"" + words(3) + "\"\"\n" + words(4) + "\",";          // doubled quotes, line break
    line += std::to_string(next() % 100000) + "." + std::to_string(next() % 100) + ",";
    line += "\"[\"\"" + words(1) + "\"\",\"\"" + words(1) + "\"\"]\"\r\n";  // a JSON array cell
    out << line;
    written += line.size();
    ++records;
  }
  return records;
}

struct Run {
  double seconds = -1;
  long peak_kilobytes = 0;
  std::string output;
};

// Runs argv to its end, capturing its standard output.
Run timed_run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return run;
  }
  char buf[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = elapsed.count();
  run.peak_kilobytes = usage.ru_maxrss;
  return run;
}

std::optional<Run> best_of(int times, const std::vector<std::string>& args) {
  std::optional<Run> best;
  for (int i = 0; i < times; ++i) {
    Run run = timed_run(args);
    if (run.seconds < 0) return std::nullopt;
    if (!best || run.seconds < best->seconds) best = run;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") return read_with_brv(argv[2]);
  const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 200;

  brv::testing::TempDir dir;
  const std::string path = (dir / "bench.csv").string();
  const std::size_t records = generate(path, megabytes);
  std::printf("generated %zu MB, %zu records\n", megabytes, records);

  const std::string python =
      "import csv, sys\n"
      "n = 0\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f):\n"
      "        n += 1\n"
      "print(n)\n";
  auto ours = best_of(3, {"/proc/self/exe", "--read", path});
  auto theirs = best_of(3, {"python3", "-c", python, path});
  if (!ours || !theirs) {
    std::fprintf(stderr, "a run failed (%s)\n", ours ? "python3" : "brv reader");
    return 1;
  }
  const std::string expected = std::to_string(records) + "\n";
  if (ours->output != expected || theirs->output != expected) {
    std::fprintf(stderr, "record counts differ: brv %s, python3 %s, expected %s", ours->output.c_str(),
                 theirs->output.c_str(), expected.c_str());
    return 1;
  }
  const double ratio = theirs->seconds / ours->seconds;
  std::printf("brv reader: %.3f s, peak %.1f MB\n", ours->seconds, ours->peak_kilobytes / 1024.0);
  std::printf("python3 csv: %.3f s\n", theirs->seconds);
  std::printf("ratio python3/brv: %.2f\n", ratio);
  return ratio >= 1.0 && ours->peak_kilobytes < kMaxPeakKilobytes ? 0 : 1;
}
