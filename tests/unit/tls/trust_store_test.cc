/*
 * Checks that building a TrustStore from named bundle files or directories removes any certificate
 * that is_distrusted matches and counts what it removed. It also checks that the store falls back
 * to the system paths only when the named sources give no certificates. A test CA is created once
 * for the whole suite in a shared temporary directory and read back as PEM, while each test writes
 * its own files under a fresh per-test directory. Tests pass empty SystemTrustPaths unless they
 * check the fallback, so their result depends only on the named sources.
 */
#include "tls/trust_store.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>

#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "tls/distrusted_root.h"

namespace brv::tls {
namespace {

// Turns the embedded DER root into PEM text so it can be joined with other certificates into one
// bundle file; d2i_X509 advances the pointer it is given, which is why a copy of der.data() is
// passed.
std::string distrusted_root_pem() {
  auto der = distrusted_root_der();
  const unsigned char* p = der.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(len));
  BIO_free(bio);
  X509_free(cert);
  return pem;
}

class TrustStoreTest : public ::testing::Test {
protected:
  // The CA is made once per suite so its creation is not repeated for every test; dir_ must exist
  // before ca_ is made inside it, and TearDownTestSuite frees them in the reverse order.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    ca_ = new testing::TestCa(testing::make_test_ca(dir_->path() / "ca"));
  }
  static void TearDownTestSuite() {
    delete ca_;
    delete dir_;
  }
  static std::string ca_pem() { return testing::read_file(ca_->ca_cert); }

  static testing::TempDir* dir_;
  static testing::TestCa* ca_;
  testing::TempDir tmp_;
  // Empty system paths, so a test whose named sources load nothing cannot pick up the machine's
  // certificates instead.
  const SystemTrustPaths no_system_{"", ""};
};

testing::TempDir* TrustStoreTest::dir_ = nullptr;
testing::TestCa* TrustStoreTest::ca_ = nullptr;

TEST_F(TrustStoreTest, TheEmbeddedRootIsTheDistrustedOne) {
  auto der = distrusted_root_der();
  EXPECT_EQ(der.size(), 920u);
  const unsigned char* p = der.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  ASSERT_NE(cert, nullptr);
  char name[256];
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
  EXPECT_STREQ(name, "emSign Root CA - G1");
  EXPECT_TRUE(is_distrusted(cert));
  X509_free(cert);
}

TEST_F(TrustStoreTest, DropsTheDistrustedKeyAndKeepsTheRest) {
  testing::write_file(tmp_ / "bundle.pem", distrusted_root_pem() + ca_pem());
  // One bundle holds the distrusted root followed by the test CA: the first is dropped and counted
  // and the second kept, giving size 1 and one drop.
  TrustStore store = TrustStore::build({(tmp_ / "bundle.pem").string(), std::nullopt}, no_system_);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.distrusted_dropped(), 1u);
  EXPECT_FALSE(store.from_system());
}

TEST_F(TrustStoreTest, ReadsEveryFileOfEachNamedDirectory) {
  testing::TempDir other;
  testing::write_file(tmp_ / "a.pem", ca_pem());
  testing::write_file(tmp_ / "not-a-cert.txt", "hello");
  testing::write_file(other / "b.pem", distrusted_root_pem());
  // Directories are joined with ':'; the missing directory and the non-certificate text file are
  // skipped without failing the build, leaving the one CA from the first directory and one drop
  // from the second.
  std::string dirs = tmp_.path().string() + ":" + other.path().string() + ":/nonexistent";
  TrustStore store = TrustStore::build({std::nullopt, dirs}, no_system_);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.distrusted_dropped(), 1u);
}

TEST_F(TrustStoreTest, FallsBackToTheSystemWhenTheNamedCertificatesYieldNothing) {
  testing::write_file(tmp_ / "system.pem", ca_pem());
  SystemTrustPaths system{(tmp_ / "system.pem").string(), ""};
  // No sources at all and a named file that does not exist both count as yielding nothing, so each
  // must load the one CA from the system file.
  for (TrustSources sources : {TrustSources{}, TrustSources{"/nonexistent/ca.pem", std::nullopt}}) {
    TrustStore store = TrustStore::build(sources, system);
    EXPECT_TRUE(store.from_system());
    EXPECT_EQ(store.size(), 1u);
  }
  // When a named file loads, the result does not come from the system paths, which here point
  // nowhere.
  TrustStore named = TrustStore::build({(tmp_ / "system.pem").string(), std::nullopt}, SystemTrustPaths{"/nonexistent", ""});
  EXPECT_FALSE(named.from_system());
}

TEST_F(TrustStoreTest, TheSystemStoreLeavesOutTheDistrustedRoot) {
  // Runs against the real machine store, so only a loose lower bound on its size is asserted, and
  // the drop count is checked only when the distrusted root's file is present.
  TrustStore store = TrustStore::build({}, default_system_trust_paths());
  EXPECT_TRUE(store.from_system());
  EXPECT_GT(store.size(), 50u);
  if (std::filesystem::exists("/etc/ssl/certs/emSign_Root_CA_-_G1.pem")) {
    EXPECT_GE(store.distrusted_dropped(), 1u);
  }
}

}  // namespace
}  // namespace brv::tls
