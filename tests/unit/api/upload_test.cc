#include "api/presigned_upload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "api/api_client.h"
#include "platform/unique_fd.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::api {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::LoggedRequest;

constexpr const char* kUploadPath = "/bucket-upload";

// Bytes that a text-only encoding would damage.
std::string archive_bytes() {
  std::string bytes = "\x1f\x8b\x08";
  bytes += std::string("\0\r\n--boundary\r\n", 16);
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 31);
  return bytes;
}

class UploadTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing::write_file(dir_ / "project.tgz", archive_bytes());
    file_ = platform::UniqueFd(::open((dir_ / "project.tgz").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file_.valid());
    archive_ = file_.get();
  }

  // The client that holds the workspace token; the upload uses only its HTTP client.
  ApiClient client_ = testing::api_client("http://127.0.0.1:1", "tok_secret");
  FakeBrivel server_;
  testing::TempDir dir_;
  platform::UniqueFd file_;
  int archive_ = -1;
};

void expect_form(const LoggedRequest& request, const std::vector<std::pair<std::string, std::string>>& fields) {
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, std::string(kUploadPath) + "?X-Amz-Signature=abc%2F");
  ASSERT_EQ(request.parts.size(), fields.size() + 1);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(request.parts[i].name, fields[i].first);
    EXPECT_EQ(request.parts[i].content, fields[i].second);
    EXPECT_EQ(request.parts[i].file_name, std::nullopt);
    EXPECT_EQ(request.parts[i].content_type, std::nullopt);
  }
  const auto& file = request.parts.back();
  EXPECT_EQ(file.name, "file");
  EXPECT_EQ(file.file_name, "archive.tar.gz");
  EXPECT_EQ(file.content_type, "application/gzip");
  EXPECT_EQ(file.content, archive_bytes());

  // The workspace token never goes to a presigned address.
  EXPECT_EQ(request.header("authorization"), std::nullopt);
  for (const auto& [name, value] : request.headers) {
    EXPECT_EQ(value.find("tok_secret"), std::string::npos) << name;
  }
  EXPECT_EQ(request.header("brivel-cli-version"), "0.23.35");
}

TEST_F(UploadTest, FieldPartsThenTheFileStreamedFromDisk) {
  server_.route("POST", kUploadPath, FakeResponse::empty(204));
  ASSERT_GT(::lseek(archive_, 100, SEEK_SET), 0);  // the whole file goes, wherever the descriptor stands
  UploadFields fields{{"key", "uploads/wrk_1/source.tar.gz"}, {"Policy", "eyJ9"}, {"x-amz-meta-note", "a b\"c"}};
  Status status = upload_source_archive(client_.http, server_.url(kUploadPath) + "?X-Amz-Signature=abc%2F",
                                        fields, archive_);
  ASSERT_TRUE(status) << status.error().message();
  auto logged = server_.requests();
  ASSERT_EQ(logged.size(), 1u);
  expect_form(logged[0], {{"Policy", "eyJ9"}, {"key", "uploads/wrk_1/source.tar.gz"}, {"x-amz-meta-note", "a b\"c"}});
}

TEST_F(UploadTest, ArchiveHeldInMemoryAndNoFields) {
  server_.route("POST", kUploadPath, FakeResponse::json(200, "{}"));
  Status status =
      upload_source_archive_bytes(client_.http, server_.url(kUploadPath) + "?X-Amz-Signature=abc%2F", {},
                                  archive_bytes());
  ASSERT_TRUE(status) << status.error().message();
  auto logged = server_.requests();
  ASSERT_EQ(logged.size(), 1u);
  expect_form(logged[0], {});
}

TEST_F(UploadTest, RefusalsCarryTheStatusAndTheBody) {
  struct Case {
    const char* what;
    FakeResponse response;
    std::string message;
  };
  FakeResponse xml = FakeResponse::text(403, "<?xml version=\"1.0\"?>\n<Error><Code>AccessDenied</Code></Error>");
  xml.content_type = "application/xml";
  const Case cases[] = {
      {"the single word AccessDenied", FakeResponse::text(403, "AccessDenied"),
       "Failed to upload source archive: 403 Forbidden AccessDenied"},
      {"a storage service's XML error keeps its lines", xml,
       "Failed to upload source archive: 403 Forbidden <?xml version=\"1.0\"?>\n"
       "<Error><Code>AccessDenied</Code></Error>"},
      {"an empty body leaves the trailing space", FakeResponse::empty(400),
       "Failed to upload source archive: 400 Bad Request "},
      {"a status without a reason phrase", FakeResponse::text(599, "slow down"),
       "Failed to upload source archive: 599 <unknown status code> slow down"},
      {"escape sequences of the body are dropped", FakeResponse::text(500, "bad\x1b[2Jthing"),
       "Failed to upload source archive: 500 Internal Server Error badthing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("POST", kUploadPath, c.response);
    Status status = upload_source_archive(client_.http, server_.url(kUploadPath), {{"key", "k"}}, archive_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind(), CliError::Kind::Api);
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(status.error().status(), std::nullopt);
    EXPECT_EQ(status.error().hint(), std::nullopt);
    EXPECT_EQ(error::exit_code(status.error()), 5);
  }
}

TEST_F(UploadTest, NoAnswerAndUnreadableArchiveAreNetworkErrors) {
  Status refused = upload_source_archive(client_.http, "http://127.0.0.1:1/upload", {}, archive_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(refused.error().message(), "Failed to upload source archive");
  EXPECT_NE(refused.error().source(), nullptr);

  file_.reset();
  Status missing = upload_source_archive(client_.http, server_.url(kUploadPath), {}, archive_);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(missing.error().message(), "Failed to build upload form");
  EXPECT_EQ(error::exit_code(missing.error()), 5);
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::api
