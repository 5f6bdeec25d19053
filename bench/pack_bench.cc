// The deploy packer (the project's source as a gzip-compressed GNU tar
// archive) against `tar --format=gnu -czf` packing the same directory, in
// one run: 5,000 files of 50 MB in all, then the same at 200 MB. Prints the
// median times and their ratio beside the goal (at most 1.0) and the
// packer's peak memory beside its goal (under 64 MiB at 200 MB).
//
//   pack_bench [RUNS]     (default 3)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_kit.h"
#include "commands/shared/deploy/source_pack.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalRatio = 1.0;
constexpr long kGoalPeakKib = 64 * 1024;
constexpr int kFiles = 5000;

// Child mode: packs `project` (without Git) into a file in `temp`.
int pack(const std::string& project, const std::string& temp) {
  brv::commands::shared::deploy::PackOptions options;
  options.no_git = true;
  options.temp_dir = temp;
  auto archive = brv::commands::shared::deploy::pack_project_source(project, options);
  if (!archive) {
    std::fprintf(stderr, "%s\n", archive.error().message().c_str());
    return 1;
  }
  return 0;
}

// A project of kFiles files of about `megabytes` in all: source-like text
// that compresses as source does.
void write_project(const std::filesystem::path& root, std::size_t megabytes) {
  std::filesystem::create_directories(root);
  std::ofstream(root / "package.json") << R"({"name":"bench","version":"1.0.0"})";
  const std::size_t per_file = megabytes * 1024 * 1024 / kFiles;
  std::uint64_t seed = 88172645463325252ull;
  std::string text;
  for (int i = 0; i < kFiles; ++i) {
    const std::filesystem::path dir = root / "src" / ("module" + std::to_string(i / 100));
    if (i % 100 == 0) std::filesystem::create_directories(dir);
    text.clear();
    while (text.size() < per_file) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      text += "export function handler" + std::to_string(seed % 100000) + "(input) { return input * " +
              std::to_string(seed % 977) + " + \"" + std::to_string(seed) + "\"; }\n";
    }
    text.resize(per_file);
    std::ofstream(dir / ("file" + std::to_string(i) + ".js"), std::ios::binary) << text;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--pack") return pack(argv[2], argv[3]);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  brv::testing::TempDir dir;
  const std::string temp = (dir / "tmp").string();
  std::filesystem::create_directories(temp);
  std::printf("deploy packer against tar --format=gnu -czf, %d files (median of %d)\n", kFiles, runs);
  for (const std::size_t megabytes : {std::size_t{50}, std::size_t{200}}) {
    const std::filesystem::path project = dir / ("project" + std::to_string(megabytes));
    write_project(project, megabytes);
    brv::bench::RunSpec ours;
    ours.argv = {brv::bench::self_path(), "--pack", project.string(), temp};
    brv::bench::RunSpec theirs;
    theirs.argv = {"tar", "--format=gnu", "-czf", (dir / "tar.tgz").string(), "-C", project.string(), "."};
    auto both = brv::bench::side_by_side(runs, ours, theirs);
    if (!both) return 1;
    const auto& [b, t] = *both;
    const double ratio = b.seconds / t.seconds;
    std::printf("  %3zu MB: packer %.3f s, tar %.3f s, ratio %.2f (goal <= %.1f: %s); packer peak RSS %.1f MiB%s\n",
                megabytes, b.seconds, t.seconds, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed",
                brv::bench::mib(b.peak_kib),
                megabytes == 200 ? (b.peak_kib < kGoalPeakKib ? " (goal < 64: met)" : " (goal < 64: missed)") : "");
    std::filesystem::remove_all(project);
  }
  return 0;
}
