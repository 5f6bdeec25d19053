// Which shared libraries the built program links and loads, and what it does
// on a machine that lacks one: libraries refused through the hidden
// BRV_TEST_REFUSE_LIBRARIES variable stand for missing ones.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "public_api/openapi_cache.h"
#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::testing::library_loading_test {
namespace {

constexpr const char* kWs1 = "11111111-1111-1111-1111-111111111111";
constexpr const char* kSpec =
    R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}}})";
constexpr const char* kKeychainHint = "  hint: Set BRIVEL_KEYRING=0 to use file-based auth instead of the OS keychain.\n";

// Libraries that start-up must never load: networking, TLS, keyring, Unicode,
// archives, formatting.
const char* const kLoadedOnDemand[] = {"libcurl", "libssl",  "libcrypto", "libsecret", "libglib", "libgio",
                                       "libgobject", "libicu", "libarchive", "libzip", "libyaml", "libfmt"};

std::string loaded_on_demand_in(const std::string& text) {
  std::string found;
  for (const char* name : kLoadedOnDemand) {
    if (text.find(std::string(name) + ".so") != std::string::npos) found += std::string(name) + " ";
  }
  return found;
}

TEST(LibraryLoadingTest, TheProgramLinksOnlyTheCxxRuntime) {
  ProcessResult ldd = run_process({"ldd", brv_binary()}, current_environment());
  ASSERT_EQ(ldd.exit_code, 0) << ldd.err;
  const std::set<std::string> allowed = {"linux-vdso", "libstdc++", "libm",    "libgcc_s", "libc",
                                         "ld-linux-x86-64", "ld-linux-aarch64", "libasan", "libubsan"};
  std::istringstream lines(ldd.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string path;
    words >> path;
    std::string name = path.substr(path.rfind('/') + 1);
    name = name.substr(0, name.find(".so"));
    EXPECT_TRUE(allowed.count(name)) << "brv links " << line;
  }
}

// The loader's own account of every file it opens, dlopen included.
TEST(LibraryLoadingTest, StartUpShortcutsLoadNothingOnDemand) {
  const std::vector<std::vector<std::string>> runs = {
      {"--version"}, {"--help"}, {"workers", "deploy", "--help"}, {"workers", "--no-such-option"}, {"whoami", "--bogus"},
  };
  BrvSandbox sandbox;
  for (const auto& args : runs) {
    BrvRunOptions options;
    options.env = {{"LD_DEBUG", "files"}};
    ProcessResult out = sandbox.run(args, options);
    EXPECT_EQ(loaded_on_demand_in(out.err), "") << args.front() << ": " << out.err;
  }
  // A completion request, answered or not.
  BrvRunOptions completion;
  completion.env = {{"LD_DEBUG", "files"},
                    {"BRV_COMPLETE_PAYLOAD", "eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiIsIndvcmsiXX0="}};
  EXPECT_EQ(loaded_on_demand_in(sandbox.run({}, completion).err), "");
}

// Every TAB of a shell starts brv anew: the requests that run value
// completers, the public API's included (answered from the cached
// description), load nothing on demand either.
TEST(LibraryLoadingTest, CompletionRequestsLoadNothingOnDemand) {
  const std::string docs = "http://127.0.0.1:9/docs";
  const std::string worker = "0f8fad5b-d9cb-469f-a165-70867728950e";
  BrvSandbox sandbox;
  write_file(sandbox.brivel_home() / "cache" / "public-api" / public_api::openapi_cache_file_name(docs),
             R"({"paths":{"/v1/pages":{"get":{"summary":"List pages"}}}})");
  write_file(sandbox.brivel_home() / "cache" / "workers" / ("webhook-keys-prod-" + worker + ".json"), R"(["orders"])");
  struct Case {
    std::string payload;  // base64 of {"version":1,"args":[...]}
    std::vector<std::string> args;
    std::string answer;
  };
  const Case cases[] = {
      // ["brv","wor"]
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiIsIndvciJdfQ==", {}, "workers\tManage workers (Beta)\n"},
      // ["brv","api","/v1/pages","--method",""]
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiIsImFwaSIsIi92MS9wYWdlcyIsIi0tbWV0aG9kIiwiIl19", {}, "GET\tList pages\n"},
      // the webhook keys of a worker, through the COMPLETE protocol
      {"", {"--", "brv", "workers", "webhooks", "verification", "enable", "--worker-id", worker, ""}, "orders\n"},
  };
  for (const Case& c : cases) {
    BrvRunOptions options;
    options.env = {{"LD_DEBUG", "libs"}, {"BRIVEL_API_DOCS_BASE_URL", docs}};
    if (c.payload.empty()) {
      options.env.emplace_back("COMPLETE", "bash");
    } else {
      options.env.emplace_back("BRV_COMPLETE_PAYLOAD", c.payload);
    }
    ProcessResult out = sandbox.run(c.args, options);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.out, c.answer);
    EXPECT_EQ(loaded_on_demand_in(out.err), "") << out.err;
  }
}

TEST(LibraryLoadingTest, ARequestLoadsTheHttpLibrary) {
  FakeBrivel server;
  server.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  server.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1","name":"Ada","type":"person"})"));
  BrvRunOptions options;
  options.env = {{"LD_DEBUG", "files"},
                 {"BRIVEL_API_TOKEN", "tok"},
                 {"BRIVEL_API_BASE_URL", server.base_url()},
                 {"BRIVEL_API_DOCS_BASE_URL", server.base_url() + "/docs"}};
  ProcessResult out = run_brv({"whoami", "--json"}, options);
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.err.find("libcurl.so.4"), std::string::npos);
}

class MissingLibraryTest : public ::testing::Test {
protected:
  MissingLibraryTest() {
    write_file(sandbox_.brivel_home() / "config.json",
               std::string(R"({"version": "1", "defaultWorkspaceIds": {"prod": ")") + kWs1 + "\"}}");
  }

  // Runs with the OS credential store chosen (BRIVEL_KEYRING unset) and
  // `refused` standing for the libraries this machine lacks.
  ProcessResult run(const std::vector<std::string>& args, const std::string& refused, EnvOverrides extra = {}) {
    BrvRunOptions options;
    options.env = {{"BRIVEL_KEYRING", std::nullopt}, {"BRV_TEST_REFUSE_LIBRARIES", refused}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    return sandbox_.run(args, options);
  }

  BrvSandbox sandbox_;
};

// Without libsecret or GLib the credential store cannot be reached: every
// command that needs it fails as an entry that cannot be opened, and
// file-based auth keeps working.
TEST_F(MissingLibraryTest, WithoutTheKeyringLibrariesTheStoreIsUnavailable) {
  struct Case {
    const char* refused;
    const char* cause;
  };
  const Case cases[] = {
      {"libsecret-1", "libsecret-1.so.0 could not be loaded: refused by BRV_TEST_REFUSE_LIBRARIES. "
                      "Install the Debian package libsecret-1-0."},
      {"libglib-2.0", "libglib-2.0.so.0 could not be loaded: refused by BRV_TEST_REFUSE_LIBRARIES. "
                      "Install the Debian package libglib2.0-0."},
  };
  for (const Case& c : cases) {
    ProcessResult version = run({"--version"}, c.refused);
    EXPECT_EQ(version.exit_code, 0) << version.err;
    EXPECT_EQ(version.out, "brv 0.23.35\n");

    for (const std::vector<std::string>& args : {std::vector<std::string>{"auth", "token"},
                                                 std::vector<std::string>{"whoami"}}) {
      ProcessResult out = run(args, c.refused);
      EXPECT_EQ(out.exit_code, 1) << args.front() << ": " << out.err;
      EXPECT_EQ(out.out, "");
      EXPECT_EQ(out.err, std::string("error: Failed to create keychain entry\n") + kKeychainHint) << args.front();

      std::vector<std::string> verbose_args = {"--verbose"};
      verbose_args.insert(verbose_args.end(), args.begin(), args.end());
      ProcessResult verbose = run(verbose_args, c.refused);
      EXPECT_EQ(verbose.exit_code, 1);
      EXPECT_NE(verbose.err.find(std::string("caused by: ") + c.cause), std::string::npos) << verbose.err;
    }
  }

  write_file(sandbox_.brivel_home() / "auth.json", std::string("{\"") + kWs1 + "\": \"file-token\"}");
  ProcessResult file_auth = run({"auth", "token"}, "libsecret-1,libglib-2.0", {{"BRIVEL_KEYRING", "0"}});
  EXPECT_EQ(file_auth.exit_code, 0) << file_auth.err;
  EXPECT_EQ(file_auth.out, "file-token\n");
}

// Without libcurl no request can be made: a network command ends at once
// with status 1 and the library's name and package; local commands run.
TEST_F(MissingLibraryTest, WithoutTheHttpLibraryOnlyNetworkCommandsFail) {
  FakeBrivel server;
  server.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  server.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1","name":"Ada","type":"person"})"));
  const EnvOverrides env = {{"BRIVEL_API_TOKEN", "tok"},
                            {"BRIVEL_API_BASE_URL", server.base_url()},
                            {"BRIVEL_API_DOCS_BASE_URL", server.base_url() + "/docs"}};

  ProcessResult whoami = run({"whoami", "--json"}, "libcurl", env);
  EXPECT_EQ(whoami.exit_code, 1);
  EXPECT_EQ(whoami.out, "");
  EXPECT_EQ(whoami.err,
            "error: failed to build HTTP client: libcurl.so.4 could not be loaded: refused by "
            "BRV_TEST_REFUSE_LIBRARIES\n"
            "  hint: Install the Debian package libcurl4.\n");
  EXPECT_TRUE(server.requests().empty());

  ProcessResult token = run({"auth", "token"}, "libcurl", env);
  EXPECT_EQ(token.exit_code, 0) << token.err;
  EXPECT_EQ(token.out, "tok\n");
  ProcessResult help = run({"workers", "--help"}, "libcurl", env);
  EXPECT_EQ(help.exit_code, 0) << help.err;
}

}  // namespace
}  // namespace brv::testing::library_loading_test
