#pragma once

#include <memory>
#include <string>

namespace brv::error {

// The underlying error of a library or of the operating system that a
// CliError wraps. Each source has a display text and may name its own cause.
class ErrorSource {
public:
  explicit ErrorSource(std::string text, std::shared_ptr<const ErrorSource> cause = nullptr)
      : text_(std::move(text)), cause_(std::move(cause)) {}

  const std::string& text() const { return text_; }
  const ErrorSource* cause() const { return cause_.get(); }

  static std::shared_ptr<const ErrorSource> make(std::string text,
                                                 std::shared_ptr<const ErrorSource> cause = nullptr) {
    return std::make_shared<const ErrorSource>(std::move(text), std::move(cause));
  }

  // An operating-system error for errno `code`, e.g. "No such file or directory (os error 2)".
  static std::shared_ptr<const ErrorSource> from_errno(int code);

private:
  std::string text_;
  std::shared_ptr<const ErrorSource> cause_;
};

using SourcePtr = std::shared_ptr<const ErrorSource>;

}  // namespace brv::error
