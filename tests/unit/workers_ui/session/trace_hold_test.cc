#include "workers_ui/session/trace_hold.h"

#include <gtest/gtest.h>

#include "support/api_clients.h"
#include "support/captured_file.h"

namespace brv::workers_ui::session {
namespace {

TEST(TraceHoldTest, TraceLinesWaitUntilReleased) {
  testing::CapturedFile err;
  TraceHold hold(err.fd());
  const api::Tracer held = hold.tracer(testing::tracer_to(err.fd()), output::ColorKind::Strip);
  ASSERT_TRUE(held.enabled());
  held.request("POST", "https://api.test/api/v3/workersListWorkers", {{"Authorization", "Bearer tok_secret"}});
  held.response(200, {});
  EXPECT_EQ(err.contents(), "");
  hold.release();
  EXPECT_EQ(err.contents(),
            "> POST https://api.test/api/v3/workersListWorkers\n"
            "> authorization: <redacted>\n"
            "< 200 OK\n");
  // Released once: what follows is held again.
  held.response(404, {});
  hold.release();
  EXPECT_EQ(err.contents(),
            "> POST https://api.test/api/v3/workersListWorkers\n"
            "> authorization: <redacted>\n"
            "< 200 OK\n"
            "< 404 Not Found\n");
}

TEST(TraceHoldTest, ATracerThatTracesNothingStaysSo) {
  testing::CapturedFile err;
  TraceHold hold(err.fd());
  EXPECT_FALSE(hold.tracer(api::Tracer(), output::ColorKind::Strip).enabled());
}

}  // namespace
}  // namespace brv::workers_ui::session
