/*
 * Folds parsed stream lines into a StreamOutcome through one visitor that serves all three stream
 * kinds.
 */
#include "records/workers/stream_outcome.h"

#include <type_traits>
#include <utility>

namespace brv::records {

namespace {

template <class Outcome, class Line>
bool take(Outcome& outcome, const Line& line) {
  return std::visit(
      [&](const auto& variant) {
        using V = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<V, BuildStreamError> || std::is_same_v<V, ExecStreamError>) {
          // Only the first error message is kept; the false return tells a build caller to stop
          // reading.
          if (!outcome.error) outcome.error = variant.error;
          return false;
        } else if constexpr (std::is_same_v<V, BuildStreamLog> || std::is_same_v<V, ExecStreamLog>) {
          return true;
        } else {
          // Every result variant overwrites the earlier result, so after two result lines the
          // second one is kept.
          outcome.result = variant.result;
          return true;
        }
      },
      line);
}

}  // namespace

bool take_line(WorkerBuildOutcome& outcome, const WorkerBuildStreamLine& line) { return take(outcome, line); }

bool take_line(AppBuildOutcome& outcome, const AppBuildStreamLine& line) { return take(outcome, line); }

bool take_line(ExecOutcome& outcome, const ExecStreamLine& line) {
  take(outcome, line);
  return true;
}

}  // namespace brv::records
