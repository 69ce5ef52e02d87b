#include "src/crypto/new_certificate.h"

#include <gtest/gtest.h>

#include "tests/crypto/openssl_tool.h"
#include "tests/crypto/test_data.h"
#include "tests/support/temp_dir.h"

namespace tovrin::crypto {
namespace {

using test::cryptoData;

constexpr int64_t kDay = 86400;
constexpr int64_t k2026 = 1767225600;  // 2026-01-01T00:00:00Z

PrivateKey testKey(const char* file) {
    PrivateKey key;
    loadPrivateKey(cryptoData(file), "", &key, nullptr);
    return key;
}

TEST(NewCertificate, FieldsPhonesNeed) {
    const PrivateKey rsa = testKey("rsa-pkcs8.pem");
    struct Case {
        const char* subject;
        int64_t now;
        unsigned days;
        const char* shown;  // the subject as read back; empty: refused with `error`
        const char* error;
    };
    const Case cases[] = {
        {"CN=Tovrin self-signed", k2026, 3650, "CN=Tovrin self-signed", ""},
        {"CN=Jo Doe, O=Acme\\, Inc., OU=Apps, L=Espoo, ST=Uusimaa, C=FI", k2026, 365,
         "CN=Jo Doe,O=Acme\\, Inc.,OU=Apps,L=Espoo,ST=Uusimaa,C=FI", ""},
        {"cn=Väinö,e=jo@example.com", k2026, 1, "CN=Väinö,E=jo@example.com", ""},
        {"CN=x,emailAddress=a\\,b@example.com", k2026, 1, "CN=x,E=a\\,b@example.com", ""},
        // The last second of 2049 is the last a short time form holds.
        {"CN=x", 2524607999 - 99 * kDay, 100, "CN=x", ""},
        {"CN=x", 2524607999 - 99 * kDay + 1, 100, "", "the certificate would end on 2050-01-01, after 2049-12-31"},
        {"CN=x", k2026, 36500, "", "after 2049-12-31"},
        {"CN=x", k2026, 0, "", "at least one day"},
        {"O=No name", k2026, 10, "", "a CN=name is needed"},
        {"CN=x,C=FIN", k2026, 10, "", "C is a two-letter country code"},
        {"CN=x,XX=y", k2026, 10, "", "unknown attribute \"XX\""},
        {"CN=x,O=", k2026, 10, "", "O is empty"},
        {"just a name", k2026, 10, "", "is not NAME=value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        NewCertificate request;
        request.subject = c.subject;
        request.now = c.now;
        request.days = c.days;
        Bytes der;
        std::string err;
        bool ok = makeSelfSignedCertificate(request, rsa, &der, &err);
        if (*c.shown == 0) {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            continue;
        }
        ASSERT_TRUE(ok) << err;
        CertificateInfo info;
        ASSERT_TRUE(decodeCertificate(der, &info, &err)) << err;
        EXPECT_EQ(info.subject, c.shown);
        EXPECT_EQ(info.issuer, c.shown);
        EXPECT_TRUE(info.selfSigned);
        EXPECT_EQ(info.notBefore, c.now - kDay);
        EXPECT_EQ(info.notAfter, c.now - kDay + static_cast<int64_t>(c.days) * kDay);
        EXPECT_EQ(info.keyAlgorithm, "RSA");
        ASSERT_EQ(info.serialHex.size(), 16u);
        EXPECT_LT(info.serialHex[0], '8');  // positive
        EXPECT_TRUE(keyMatchesCertificate(rsa, der));
    }
    NewCertificate request;
    request.now = k2026;
    Bytes der;
    std::string err;
    EXPECT_FALSE(makeSelfSignedCertificate(request, testKey("dsa-pkcs8.pem"), &der, &err));
    EXPECT_NE(err.find("RSA key only"), std::string::npos) << err;
}

TEST(NewCertificate, SerialsDiffer) {
    const PrivateKey rsa = testKey("rsa-pkcs8.pem");
    NewCertificate request;
    request.now = k2026;
    Bytes a, b;
    ASSERT_TRUE(makeSelfSignedCertificate(request, rsa, &a, nullptr));
    ASSERT_TRUE(makeSelfSignedCertificate(request, rsa, &b, nullptr));
    CertificateInfo ia, ib;
    ASSERT_TRUE(decodeCertificate(a, &ia, nullptr) && decodeCertificate(b, &ib, nullptr));
    EXPECT_NE(ia.serialHex, ib.serialHex);
}

TEST(NewKey, GeneratedKeysWrittenAndReadBack) {
    for (unsigned bits : {512u, 8192u}) {
        PrivateKey key;
        std::string err;
        EXPECT_FALSE(generateRsaKey(bits, &key, &err)) << bits;
        EXPECT_NE(err.find("1024 to 4096 bits"), std::string::npos) << err;
    }
    PrivateKey key;
    std::string err;
    ASSERT_TRUE(generateRsaKey(1024, &key, &err)) << err;
    EXPECT_EQ(key.bits(), 1024u);
    NewCertificate request;
    request.now = k2026;
    Bytes cert;
    ASSERT_TRUE(makeSelfSignedCertificate(request, key, &cert, &err)) << err;
    struct Case {
        const char* password;
        const char* label;
    };
    const Case cases[] = {{"", "-----BEGIN PRIVATE KEY-----\n"}, {"s3cret", "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string pem;
        ASSERT_TRUE(privateKeyPem(key, c.password, &pem, &err)) << err;
        EXPECT_EQ(pem.rfind(c.label, 0), 0u);
        PrivateKey back;
        ASSERT_TRUE(loadPrivateKey(Bytes(pem.begin(), pem.end()), c.password, &back, &err)) << err;
        EXPECT_TRUE(keyMatchesCertificate(back, cert));
        if (*c.password != 0) EXPECT_FALSE(loadPrivateKey(Bytes(pem.begin(), pem.end()), "other", &back, &err));
    }
    // A DSA key read from a file is written back as PKCS #8 as well.
    std::string pem;
    ASSERT_TRUE(privateKeyPem(testKey("dsa-traditional.pem"), "", &pem, &err)) << err;
    const Bytes pkcs8 = cryptoData("dsa-pkcs8.pem");
    EXPECT_EQ(pem, std::string(pkcs8.begin(), pkcs8.end()));
}

TEST(NewCertificate, OpensslAcceptsWhatWeWrite) {
    TOVRIN_REQUIRE_OPENSSL();
    test::TempDir dir;
    PrivateKey key;
    std::string err;
    ASSERT_TRUE(generateRsaKey(2048, &key, &err)) << err;
    NewCertificate request;
    request.subject = "CN=Tovrin test,O=Tovrin,C=FI";
    request.now = k2026;
    Bytes der;
    ASSERT_TRUE(makeSelfSignedCertificate(request, key, &der, &err)) << err;
    const std::string cert = dir.write("self.pem", certificatePem(der)).string();
    std::string pem;
    ASSERT_TRUE(privateKeyPem(key, "pass word", &pem, &err)) << err;
    const std::string keyFile = dir.write("key.pem", pem).string();

    test::ProgramRun run = test::openssl({"verify", "-CAfile", cert, cert});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    run = test::openssl({"x509", "-in", cert, "-noout", "-subject", "-startdate", "-enddate"});
    EXPECT_EQ(run.out,
              "subject=C = FI, O = Tovrin, CN = Tovrin test\nnotBefore=Dec 31 00:00:00 2025 GMT\n"
              "notAfter=Dec 29 00:00:00 2035 GMT\n");
    // The encrypted key openssl reads with the password holds the certificate's public key.
    run = test::openssl({"pkey", "-in", keyFile, "-passin", "pass:pass word", "-pubout"});
    EXPECT_EQ(run.status, 0) << run.err;
    test::ProgramRun certKey = test::openssl({"x509", "-in", cert, "-noout", "-pubkey"});
    EXPECT_EQ(run.out, certKey.out);
    EXPECT_NE(test::openssl({"pkey", "-in", keyFile, "-passin", "pass:wrong", "-noout"}).status, 0);
}

}  // namespace
}  // namespace tovrin::crypto
