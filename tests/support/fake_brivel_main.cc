// fake_brivel: the loopback test server as a program, for shell-driven tests.
//
//   fake_brivel [--https DIR] [--routes FILE] [--log FILE] [--port-file FILE]
//
//   --https DIR      serve HTTPS with a CA made in DIR (clients trust DIR/ca.pem)
//   --routes FILE    JSON route table (see below)
//   --log FILE       append every request as one JSON line
//   --port-file FILE write the port number there once listening
//
// Prints the base URL ("http://127.0.0.1:PORT") on its first output line and
// serves until SIGTERM or SIGINT (or, when standard input is a pipe, its end).
//
// Route table: an array of routes, or {"routes": [...], "fallback": response}.
//   route:    {"method": "POST", "path": "/api/v3/x", "responses": [response, ...]}
//             ("response": one response instead of "responses"; each request
//             takes the next response, the last one repeats)
//   response: {"status": 200, "headers": {"Name": "value"}, "content_type": "...",
//              "body": "text" | "json": value, "lines": ["...", ...],
//              "delay_ms": 0, "chunk_delay_ms": 0}
//
// Control paths (not logged): GET /__fake/requests returns the log as a JSON
// array; POST /__fake/routes adds routes from a route table; POST
// /__fake/reset clears the log.

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fake_brivel.h"

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::LoggedRequest;
using nlohmann::json;

namespace {

FakeResponse response_from_json(const json& j) {
  FakeResponse r;
  r.status = j.value("status", 200);
  if (j.contains("headers")) {
    for (const auto& [name, value] : j["headers"].items()) r.headers.emplace_back(name, value.get<std::string>());
  }
  if (j.contains("json")) {
    r.body = j["json"].dump();
  } else if (j.contains("body")) {
    r.body = j["body"].get<std::string>();
    r.content_type = "text/plain";
  } else {
    r.content_type.clear();
  }
  if (j.contains("lines")) {
    std::vector<std::string> lines;
    for (const auto& line : j["lines"]) lines.push_back(line.is_string() ? line.get<std::string>() : line.dump());
    r = FakeResponse::lines(std::move(lines));
    r.status = j.value("status", 200);
  }
  if (j.contains("content_type")) r.content_type = j["content_type"].get<std::string>();
  r.delay = std::chrono::milliseconds(j.value("delay_ms", 0));
  r.chunk_delay = std::chrono::milliseconds(j.value("chunk_delay_ms", 0));
  return r;
}

void add_routes(FakeBrivel& server, const json& table) {
  const json& routes = table.is_object() ? table.value("routes", json::array()) : table;
  for (const json& route : routes) {
    std::vector<FakeResponse> sequence;
    if (route.contains("responses")) {
      for (const json& r : route["responses"]) sequence.push_back(response_from_json(r));
    } else {
      sequence.push_back(response_from_json(route.value("response", json::object())));
    }
    server.route(route.value("method", "*"), route.at("path").get<std::string>(), std::move(sequence));
  }
  if (table.is_object() && table.contains("fallback")) server.set_fallback(response_from_json(table["fallback"]));
}

json request_to_json(const LoggedRequest& r) {
  json headers = json::array();
  for (const auto& [name, value] : r.headers) headers.push_back({name, value});
  json parts = json::array();
  for (const auto& p : r.parts) {
    json part = {{"name", p.name}, {"content", p.content}};
    if (p.file_name) part["file_name"] = *p.file_name;
    if (p.content_type) part["content_type"] = *p.content_type;
    parts.push_back(part);
  }
  return {{"method", r.method}, {"path", r.path},   {"query", r.query},
          {"headers", headers}, {"body", r.body},   {"parts", parts}};
}

}  // namespace

int main(int argc, char** argv) {
  std::string https_dir, routes_file, log_file, port_file;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--https") https_dir = argv[i + 1];
    else if (opt == "--routes") routes_file = argv[i + 1];
    else if (opt == "--log") log_file = argv[i + 1];
    else if (opt == "--port-file") port_file = argv[i + 1];
    else {
      std::cerr << "fake_brivel: unknown option " << opt << "\n";
      return 2;
    }
  }

  // Signals are taken by sigwait below; block them before any thread starts.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<FakeBrivel> server;
  try {
    if (!https_dir.empty()) {
      auto ca = brv::testing::make_test_ca(https_dir);
      server = std::make_unique<FakeBrivel>(brv::testing::FakeTlsOptions{ca.server_cert, ca.server_key, nullptr});
    } else {
      server = std::make_unique<FakeBrivel>();
    }
    if (!routes_file.empty()) {
      std::ifstream in(routes_file);
      add_routes(*server, json::parse(in));
    }
  } catch (const std::exception& e) {
    std::cerr << "fake_brivel: " << e.what() << "\n";
    return 1;
  }

  std::mutex log_mutex;
  std::vector<json> log;
  std::ofstream log_out;
  if (!log_file.empty()) log_out.open(log_file, std::ios::app);
  FakeBrivel* srv = server.get();
  server->on_request([&](const LoggedRequest& r) {
    if (r.path.rfind("/__fake/", 0) == 0) return;
    json entry = request_to_json(r);
    std::lock_guard<std::mutex> lock(log_mutex);
    log.push_back(entry);
    if (log_out) log_out << entry.dump() << "\n" << std::flush;
  });
  server->route("GET", "/__fake/requests", [&](const LoggedRequest&) {
    std::lock_guard<std::mutex> lock(log_mutex);
    return FakeResponse::json(200, json(log).dump());
  });
  server->route("POST", "/__fake/routes", [srv](const LoggedRequest& r) {
    try {
      add_routes(*srv, json::parse(r.body));
      return FakeResponse::json(200, "{}");
    } catch (const std::exception& e) {
      return FakeResponse::text(400, e.what());
    }
  });
  server->route("POST", "/__fake/reset", [&](const LoggedRequest&) {
    std::lock_guard<std::mutex> lock(log_mutex);
    log.clear();
    return FakeResponse::json(200, "{}");
  });

  if (!port_file.empty()) std::ofstream(port_file) << server->port() << "\n";
  std::cout << server->base_url() << std::endl;

  // When standard input is a pipe, its closing also ends the server, so a
  // test that dies does not leave it behind.
  struct stat in_stat {};
  if (::fstat(0, &in_stat) == 0 && S_ISFIFO(in_stat.st_mode)) {
    std::thread stdin_watch([] {
      char buf[256];
      while (::read(0, buf, sizeof buf) > 0) {
      }
      ::kill(::getpid(), SIGTERM);
    });
    stdin_watch.detach();
  }
  int sig = 0;
  sigwait(&stop_signals, &sig);
  server.reset();
  return 0;
}
