#pragma once

// The streamed answer of a capability run: newline-delimited JSON lines
// ("log", "result", "error"), each shown as soon as its line feed arrives.

#include <string>
#include <string_view>

#include "api/http_client.h"
#include "commands/context.h"
#include "error/result.h"
#include "output/styled_stream.h"
#include "records/workers/stream_outcome.h"

namespace brv::commands::workers::exec {

inline constexpr std::string_view kRunFailedHint =
    "Run `brv workers runs list` to see recent runs, or `brv workers runs logs <run-id>` to view logs.";

// Shows one non-blank, trimmed line and takes it into `outcome`: a result
// as pretty JSON on standard output; an error as "error: <message>" (label
// bold red) and a log event as "[worker] <data>" or, for the "stderr"
// stream, "[worker:err] <data>" (prefix dim) on `err`. A line that is not
// one of the three is skipped without a word. A result that cannot be
// written on standard output is the error "Failed to write output"; failed
// writes on `err` are ignored.
Status handle_exec_stream_line(const Context& ctx, std::string_view line, output::StyledStream& err,
                               records::ExecOutcome& outcome);

// handle_exec_stream_line for every line of one stream, with the terminal
// facts of the two streams read once. The lines for `err` are gathered
// until flush(), so that the lines of one received piece of the body leave
// in one write; a result line first writes what was gathered before it.
class ExecLinePrinter {
public:
  ExecLinePrinter(const Context& ctx, output::StyledStream& err)
      : ctx_(ctx), err_(err), stdout_terminal_(ctx.stdout_is_terminal()), stderr_terminal_(ctx.stderr_is_terminal()),
        out_prefix_(styled_prefix("[worker]")), err_prefix_(styled_prefix("[worker:err]")),
        out_visible_(visible(err, out_prefix_)), err_visible_(visible(err, err_prefix_)) {}
  ~ExecLinePrinter() { flush(); }
  ExecLinePrinter(const ExecLinePrinter&) = delete;
  ExecLinePrinter& operator=(const ExecLinePrinter&) = delete;

  Status handle(std::string_view line, records::ExecOutcome& outcome);
  // Shows `bytes`, a line as received, when it is a log line in the
  // compact form (see records::read_compact_exec_log), as handle() would
  // show it; false, showing nothing, for any other line.
  bool handle_compact_log(std::string_view bytes);
  // Writes the gathered lines (a failed write is ignored).
  void flush() { (void)err_.write_gathered(batch_); }
  // Writes the gathered lines once they fill a large buffer: a piece of the
  // body with thousands of lines goes out in several writes, each of which
  // still stays in the processor's cache.
  void flush_if_large();

private:
  static constexpr std::size_t kLargeBatchBytes = 64 * 1024;
  static std::string styled_prefix(std::string_view label);
  static std::string visible(output::StyledStream& err, std::string_view text);
  void print_log(std::string_view stream, std::string_view data);

  const Context& ctx_;
  output::StyledStream& err_;
  bool stdout_terminal_;
  bool stderr_terminal_;
  std::string batch_;
  std::string data_;  // the decoded data of the last compact log line
  // "[worker] " and "[worker:err] " with their styling, as one piece each:
  // the stream treats the joined piece exactly as the pieces in a row.
  std::string out_prefix_;
  std::string err_prefix_;
  // The same as they reach the file (styling stripped when colours are off).
  std::string out_visible_;
  std::string err_visible_;
};

// Reads the whole body line by line (invalid UTF-8 shown as U+FFFD, blank
// lines skipped), handling each line as it comes. Read on after an error
// line; once the body has ended, an error line makes the run fail with
// "Run failed." (and the runs hint), and a body with neither a result nor
// an error line is a cut stream. A failed read is "Failed to read exec
// stream"; a result that cannot be written ends the reading with the
// write's error.
Status read_exec_stream(const Context& ctx, api::OpenResponse& response);

}  // namespace brv::commands::workers::exec
