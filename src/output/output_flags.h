#pragma once

// The output-mode switches of a command that prints a result, as one member
// of its argument record: `--json` and `--plain`, at most one of them set.
// Bound by the commands' shared `--json`/`--plain` switches; the run's
// context turns them into the mode to print in.
namespace brv::output {

struct OutputFlags {
  bool json = false;
  bool plain = false;

  bool operator==(const OutputFlags&) const = default;
};

}  // namespace brv::output
