#pragma once

// The output-mode switches of a command that prints a result, as one member
// of its argument record: `--json` and `--plain`, at most one of them set.
// Bound with shared::output_flags() (commands/shared/output_mode_args.h);
// Context::output_mode turns them into the mode to print in.
namespace brv::commands::shared {

struct OutputFlags {
  bool json = false;
  bool plain = false;

  bool operator==(const OutputFlags&) const = default;
};

}  // namespace brv::commands::shared
