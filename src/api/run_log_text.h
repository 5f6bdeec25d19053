#pragma once

// The log text of a run as it is handed over by get_run_logs_text: the
// whole answer checked before any of it is used, the log never held whole
// in memory (a long one waits in a spool, as received, and is decoded a
// piece at a time as it is used).

#include <functional>
#include <string>
#include <string_view>

#include "error/result.h"
#include "platform/byte_spool.h"
#include "records/workers/run.h"

namespace brv::api {

class RunLogText {
public:
  // A log left in its body: `span` is the raw text of its JSON string
  // (escapes not yet decoded) within `body`.
  RunLogText(platform::ByteSpool body, records::TextSpan span)
      : body_(std::move(body)), span_(span), spooled_(true) {}
  // A log already decoded.
  explicit RunLogText(std::string decoded) : decoded_(std::move(decoded)) {}

  // Hands the decoded log to `take`, in order and in pieces of at most
  // 64 KiB (a log already decoded in one piece). The first failure of
  // `take`, or of reading the spool, ends it and is returned.
  Status for_each_piece(const std::function<Status(std::string_view piece)>& take) const;

private:
  platform::ByteSpool body_{{}, 0};
  records::TextSpan span_;
  bool spooled_ = false;
  std::string decoded_;
};

}  // namespace brv::api
