#pragma once

#include <functional>
#include <optional>
#include <string>

#include "output/spinner.h"

// Where a long archive step shows that it runs: started with one message and,
// when it succeeds, finished with another. A line dropped unfinished belongs
// to a step that failed.
namespace brv::archive {

class ProgressLine {
public:
  virtual ~ProgressLine() = default;
  virtual void start(std::string message) = 0;
  virtual void finish(std::string message) = 0;
};

// A spinner made by `make` (for instance the command's own spinner factory).
class SpinnerProgress final : public ProgressLine {
public:
  using Factory = std::function<output::Spinner(std::string message)>;
  explicit SpinnerProgress(Factory make) : make_(std::move(make)) {}

  void start(std::string message) override { spinner_.emplace(make_(std::move(message))); }
  void finish(std::string message) override {
    if (spinner_) spinner_->finish_with_message(std::move(message));
  }

private:
  Factory make_;
  std::optional<output::Spinner> spinner_;
};

// Shows nothing.
class NoProgress final : public ProgressLine {
public:
  void start(std::string) override {}
  void finish(std::string) override {}
};

}  // namespace brv::archive
