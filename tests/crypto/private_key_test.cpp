#include "src/crypto/private_key.h"

#include <gtest/gtest.h>

#include "tests/crypto/openssl_tool.h"
#include "tests/crypto/test_data.h"
#include "tests/support/temp_dir.h"

namespace tovrin::crypto {
namespace {

using test::cryptoData;
using test::firstCertificate;
using test::kKeyPassword;

struct KeyForm {
    const char* suffix;  // after "rsa" or "dsa"
    bool encrypted;
};
const KeyForm kKeyForms[] = {
    {"-traditional.pem", false}, {"-traditional-des3.pem", true}, {"-traditional-aes128.pem", true},
    {"-pkcs8.pem", false},       {"-pkcs8-aes256.pem", true},     {"-pkcs8-aes128-sha1.pem", true},
    {"-pkcs8-des3.pem", true},   {".der", false},                 {"-pkcs8.der", false},
};

TEST(PrivateKey, LoadsEveryFormAndSignsWhatItsCertificateVerifies) {
    const Bytes data = cryptoData("signed.txt");
    for (const char* kind : {"rsa", "dsa"}) {
        const Bytes own = firstCertificate(std::string(kind) + "-self.pem");
        const Bytes other = firstCertificate(std::string(kind) == "rsa" ? "dsa-self.pem" : "rsa-self.pem");
        for (const KeyForm& form : kKeyForms) {
            const std::string file = kind + std::string(form.suffix);
            SCOPED_TRACE(file);
            PrivateKey key;
            std::string err;
            ASSERT_TRUE(loadPrivateKey(cryptoData(file), form.encrypted ? kKeyPassword : "", &key, &err)) << err;
            EXPECT_EQ(key.bits(), 1024u);
            EXPECT_EQ(key.algorithm(), std::string(kind) == "rsa" ? SignatureAlgorithm::RsaSha1 : SignatureAlgorithm::DsaSha1);
            EXPECT_TRUE(keyMatchesCertificate(key, own));
            EXPECT_FALSE(keyMatchesCertificate(key, other));
            EXPECT_FALSE(keyMatchesCertificate(key, firstCertificate("leaf.pem")));
            Bytes sig;
            ASSERT_TRUE(signData(key, data.data(), data.size(), &sig, &err)) << err;
            EXPECT_EQ(sig.size(), std::string(kind) == "rsa" ? 128u : 48u);
            EXPECT_TRUE(verifySignature(key.algorithm(), own, data.data(), data.size(), sig, &err)) << err;
            if (std::string(kind) == "rsa") EXPECT_EQ(sig, cryptoData("rsa.sig"));  // PKCS #1 v1.5 is deterministic
        }
    }
}

TEST(PrivateKey, SaysWhatIsWrongWithAKeyFile) {
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    Bytes damaged = cryptoData("rsa.der");
    damaged[200] ^= 0x10;  // inside d: no longer an RSA key
    struct Case {
        const char* name;
        Bytes content;
        const char* password;
        const char* error;
    };
    const Case cases[] = {
        {"PKCS #8 without a password", cryptoData("rsa-pkcs8-aes256.pem"), "", "a password is needed"},
        {"traditional without a password", cryptoData("dsa-traditional-des3.pem"), "", "a password is needed"},
        {"PKCS #8 AES-256, wrong password", cryptoData("rsa-pkcs8-aes256.pem"), "nope", "wrong password"},
        {"PKCS #8 3DES, wrong password", cryptoData("dsa-pkcs8-des3.pem"), "nope", "wrong password"},
        {"traditional 3DES, wrong password", cryptoData("rsa-traditional-des3.pem"), "nope", "wrong password"},
        {"traditional AES, wrong password", cryptoData("dsa-traditional-aes128.pem"), "nope", "wrong password"},
        {"a certificate", cryptoData("rsa-self.pem"), "", "no private key in the file"},
        {"a DER certificate", cryptoData("rsa-self.der"), "", "no private key in the file"},
        {"text", text("hello"), "", "no private key in the file"},
        {"damaged key", damaged, "", "the private key is damaged"},
        {"unknown cipher",
         text("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: BF-CBC,0011223344556677\n\nAAAA\n"
              "-----END RSA PRIVATE KEY-----\n"),
         "x", "unsupported key encryption \"BF-CBC\""},
        {"PEM cut short", text("-----BEGIN PRIVATE KEY-----\nMIIB\n"), "", "has no END line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateKey key;
        std::string err;
        EXPECT_FALSE(loadPrivateKey(c.content, c.password, &key, &err));
        EXPECT_TRUE(key.empty());
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

// A key file with any byte changed is refused with a message, or is still a key that signs
// (the CRT exponents of PKCS #1 are redundant; a changed DSA x is another key); a damaged DSA q
// would make libgcrypt abort.
TEST(PrivateKey, DamagedKeysAreRefusedCleanly) {
    for (const char* file : {"dsa.der", "dsa-pkcs8.der", "rsa.der"}) {
        const Bytes good = cryptoData(file);
        for (size_t i = 0; i < good.size(); ++i) {
            Bytes damaged = good;
            damaged[i] ^= static_cast<uint8_t>(1u << (i % 8));
            PrivateKey key;
            std::string err;
            Bytes sig;
            if (loadPrivateKey(damaged, "", &key, &err))
                EXPECT_TRUE(signData(key, good.data(), good.size(), &sig, &err)) << file << " byte " << i << ": " << err;
            else
                EXPECT_FALSE(err.empty()) << file << " byte " << i;
        }
    }
}

TEST(PrivateKey, SignaturesOpensslVerifies) {
    TOVRIN_REQUIRE_OPENSSL();
    test::TempDir dir;
    const Bytes data = cryptoData("signed.txt");
    const std::string dataFile = dir.write("data", std::string(data.begin(), data.end())).string();
    for (const char* kind : {"rsa", "dsa"}) {
        SCOPED_TRACE(kind);
        PrivateKey key;
        std::string err;
        ASSERT_TRUE(loadPrivateKey(cryptoData(std::string(kind) + "-pkcs8.pem"), "", &key, &err)) << err;
        Bytes sig;
        ASSERT_TRUE(signData(key, data.data(), data.size(), &sig, &err)) << err;
        // openssl reads a DSA signature as exact DER: the padding goes.
        if (std::string(kind) == "dsa") sig.resize(2 + sig[1]);
        const std::string sigFile = dir.write("sig", std::string(sig.begin(), sig.end())).string();
        const std::string pub = (dir.path() / "pub.pem").string();
        ASSERT_EQ(test::openssl({"x509", "-in", std::string(TOVRIN_TEST_DATA_DIR) + "/crypto/" + kind + "-self.pem",
                                 "-pubkey", "-noout", "-out", pub})
                      .status,
                  0);
        test::ProgramRun run = test::openssl({"dgst", "-sha1", "-verify", pub, "-signature", sigFile, dataFile});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
}

}  // namespace
}  // namespace tovrin::crypto
