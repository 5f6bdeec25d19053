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
  // Whether the text is shown without --verbose too: a limit the program
  // enforces, which the user needs to see to know why it stopped.
  bool shown_always() const { return shown_always_; }

  static std::shared_ptr<const ErrorSource> make(std::string text,
                                                 std::shared_ptr<const ErrorSource> cause = nullptr) {
    return std::make_shared<const ErrorSource>(std::move(text), std::move(cause));
  }

  // A source shown with or without --verbose (see shown_always).
  static std::shared_ptr<const ErrorSource> make_shown_always(std::string text) {
    auto source = std::make_shared<ErrorSource>(std::move(text));
    source->shown_always_ = true;
    return source;
  }

  // `source` with each of its causes, all shown with or without --verbose.
  static std::shared_ptr<const ErrorSource> make_shown_always(const ErrorSource& source) {
    auto copy = std::make_shared<ErrorSource>(source.text_,
                                              source.cause_ ? make_shown_always(*source.cause_) : nullptr);
    copy->shown_always_ = true;
    return copy;
  }

  // An operating-system error for errno `code`, e.g. "No such file or directory (os error 2)".
  static std::shared_ptr<const ErrorSource> from_errno(int code);

private:
  std::string text_;
  std::shared_ptr<const ErrorSource> cause_;
  bool shown_always_ = false;
};

using SourcePtr = std::shared_ptr<const ErrorSource>;

}  // namespace brv::error
