// The command: signing with every kind of key and certificate file, re-signing, unsigning,
// showing, new keys, and what is left behind when a step fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/compiler/makesis.h"
#include "src/platform/private_file.h"
#include "src/sis/byte_source.h"
#include "src/sis9/field_header.h"
#include "src/sis9/package_parts.h"
#include "src/sis9/package_rewrite.h"
#include "src/sis9/signature_chains.h"
#include "tests/sissign/package_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/sissign/sissign.h"

namespace tovrin::sissign {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(TOVRIN_TEST_DATA_DIR) + "/crypto/";
const char kPassword[] = "tovrin-test";  // that of tests/data/crypto/make.sh

struct Result {
    int status;
    std::string out, err;
};

Result sissign(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run(args, out, err);
    return {status, out.str(), err.str()};
}

class SissignTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsigned_ = test::asString(test::writeExamplePackage({true}));
        in_ = dir_.write("in.sis", unsigned_).string();
    }
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
    // The names in the folder: a failed step must leave no temporary file.
    std::vector<std::string> names() const { return test::folderNames(dir_.path()); }

    test::TempDir dir_;
    std::string unsigned_;
    std::string in_;
};

struct KeyCase {
    const char* name;
    const char* certificate;
    const char* key;
    bool password;
    size_t certificates;  // in the chain
    const char* algorithm;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SignWith : public SissignTest, public ::testing::WithParamInterface<KeyCase> {};

// Each kind of key and certificate file users have signs a package whose chain verifies.
TEST_P(SignWith, ChainVerifies) {
    const KeyCase& c = GetParam();
    std::vector<std::string> args = {"-s", in_, path("out.sisx"), kData + c.certificate,
                                     kData + c.key};
    if (c.password) args.push_back(kPassword);
    const Result signedRun = sissign(args);
    ASSERT_EQ(signedRun.status, 0) << signedRun.err;
    EXPECT_EQ(signedRun.out + signedRun.err, "");
    const Result shown = sissign({"-p", path("out.sisx")});
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("1 signature chain\nchain 0 of controller: " +
                             std::string(c.algorithm)),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find(": verified\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("certificate " + std::to_string(c.certificates - 1) + ": "),
              std::string::npos);
    EXPECT_EQ(shown.out.find("certificate " + std::to_string(c.certificates) + ": "),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SignWith,
    ::testing::Values(
        KeyCase{"RsaPkcs1Pem", "rsa-self.pem", "rsa-traditional.pem", false, 1, "RSA-SHA1"},
        KeyCase{"RsaDerCertificate", "rsa-self.der", "rsa-pkcs8.pem", false, 1, "RSA-SHA1"},
        KeyCase{"RsaDerKey", "rsa-self.pem", "rsa.der", false, 1, "RSA-SHA1"},
        KeyCase{"RsaPkcs8Encrypted", "rsa-self.pem", "rsa-pkcs8-aes256.pem", true, 1, "RSA-SHA1"},
        KeyCase{"RsaTraditionalEncrypted", "rsa-self.pem", "rsa-traditional-des3.pem", true, 1,
                "RSA-SHA1"},
        KeyCase{"Dsa", "dsa-self.pem", "dsa-pkcs8.pem", false, 1, "DSA-SHA1"},
        KeyCase{"DsaTraditionalEncrypted", "dsa-self.der", "dsa-traditional-aes128.pem", true, 1,
                "DSA-SHA1"},
        KeyCase{"ChainInOneFile", "chain.der", "leaf-key.pem", false, 2, "RSA-SHA1"}));

// A signed package signed again carries two chains, the first still verifying; unsigning gives
// back the unsigned package byte for byte.
TEST_F(SissignTest, ResignAndUnsign) {
    ASSERT_EQ(sissign({in_, path("one.sisx"), kData + "rsa-self.pem", kData + "rsa-pkcs8.pem"})
                  .status,
              0);
    const Result again =
        sissign({path("one.sisx"), path("two.sisx"), kData + "dsa-self.pem", kData + "dsa.der"});
    ASSERT_EQ(again.status, 0) << again.err;
    const Result shown = sissign({"-p", path("two.sisx")});
    EXPECT_EQ(shown.status, 0) << shown.out;
    std::vector<std::string> chainLines;
    std::istringstream lines(shown.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("chain ", 0) == 0) chainLines.push_back(line);
    ASSERT_EQ(chainLines.size(), 2u) << shown.out;
    EXPECT_NE(shown.out.find("2 signature chains\nchain 0 of controller: RSA-SHA1 "),
              std::string::npos)
        << shown.out;
    EXPECT_EQ(chainLines[1].rfind("chain 1 of controller: DSA-SHA1 ", 0), 0u) << shown.out;
    for (const std::string& line : chainLines)
        EXPECT_EQ(line.substr(line.size() - 10), ": verified") << line;
    // The first package is what the second chain's package begins its controller with.
    for (const char* name : {"one.sisx", "two.sisx"}) {
        const Result unsignedRun = sissign({"-u", path(name), path("back.sis")});
        ASSERT_EQ(unsignedRun.status, 0) << unsignedRun.err;
        EXPECT_EQ(test::readFile(path("back.sis")), unsigned_) << name;
    }
    const Result plain = sissign({"-p", in_});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, in_ + ": not signed\n");
    // An embedded package keeps its own chains, and they are shown under its controller.
    const std::string embedded = std::string(TOVRIN_TEST_DATA_DIR) + "/sis9/embedded.sisx";
    const Result inner = sissign({"-p", embedded});
    EXPECT_EQ(inner.status, 0);
    EXPECT_EQ(inner.out.rfind(embedded + ": not signed\nembedded packages: 1 signature chain\n"
                              "chain 0 of controller/install block/embedded 0: DSA-SHA1 ",
                              0),
              0u)
        << inner.out;
}

// A package our compiler made signs and unsigns back to its bytes, as the writer's does.
TEST_F(SissignTest, CompiledPackageSignsAndUnsigns) {
    dir_.write("hello.txt", "Hello\n");
    dir_.write("demo.pkg",
               "&EN\r\n#{\"Demo\"},(0xE0000001),1,0,0\r\n%{\"Demo\"}\r\n:\"Demo\"\r\n"
               "[0x101F7961],0,0,0,{\"Series60ProductID\"}\r\n"
               "\"" + path("hello.txt") + "\"-\"!:\\private\\E0000001\\hello.txt\"\r\n");
    std::ostringstream said;
    ASSERT_EQ(makesis::run({"--time", "2024-06-01T12:00:00", path("demo.pkg"), path("demo.sis")},
                           said),
              0)
        << said.str();
    const std::string compiled = test::readFile(path("demo.sis"));
    ASSERT_EQ(sissign({path("demo.sis"), path("demo.sisx"), kData + "chain.der",
                       kData + "leaf-key.pem"})
                  .status,
              0);
    EXPECT_EQ(sissign({"-p", path("demo.sisx")}).status, 0);
    ASSERT_EQ(sissign({"-u", path("demo.sisx"), path("back.sis")}).status, 0);
    EXPECT_TRUE(test::readFile(path("back.sis")) == compiled);
}

// A changed byte of a signed controller is shown as a chain that does not verify, and -p fails.
TEST_F(SissignTest, DamagedSignatureDoesNotVerify) {
    ASSERT_EQ(sissign({in_, path("s.sisx"), kData + "rsa-self.pem", kData + "rsa-pkcs8.pem"})
                  .status,
              0);
    sis::FileSource source;
    std::string err;
    ASSERT_TRUE(source.open(path("s.sisx"), &err));
    sis9::PackageParts parts;
    ASSERT_TRUE(sis9::readPackageParts(source, &parts, &err)) << err;
    sis9::ControllerChains chains;
    ASSERT_TRUE(sis9::findChains(parts.controller, &chains, &err));
    // The last byte of the signature blob, just before the certificate chain.
    std::vector<uint8_t> damaged = parts.controller;
    sis9::Chain chain;
    ASSERT_TRUE(sis9::decodeChain(damaged.data() + chains.chains[0].offset,
                                  chains.chains[0].size, &chain, &err));
    const size_t blobEnd = chains.chains[0].offset + chains.chains[0].size - 8 -
                           sis9::padded(chain.certificates.size()) - 8 - 8;
    damaged[blobEnd - 1] ^= 0x01;
    sis::FileSource again;
    ASSERT_TRUE(again.open(path("s.sisx"), &err));
    std::ofstream out(path("bad.sisx"), std::ios::binary);
    ASSERT_TRUE(sis9::writePackage(again, parts, damaged, out, &err));
    out.close();
    const Result shown = sissign({"-p", path("bad.sisx")});
    EXPECT_EQ(shown.status, 1);
    EXPECT_NE(shown.out.find("chain 0 of controller: RSA-SHA1 (1.2.840.113549.1.1.5), 128 bytes, "
                             "signs 0x8-0x"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find(": NOT verified, "),
              std::string::npos)
        << shown.out;
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // $IN, $OUT, $DIR and $DATA replaced
    std::string err;                // $IN, $OUT, $DIR and $DATA replaced
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Fails : public SissignTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    std::string expand(std::string text) const {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"$IN", in_},
                                       {"$OUT", path("out.sisx")},
                                       {"$DIR", dir_.str()},
                                       {"$DATA", kData}}) {
            for (size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        }
        return text;
    }
};

// A failed step says why, exits 1 and leaves an earlier output as it was, with no temporary
// file beside it.
TEST_P(Fails, LeavesTheOutputAsItWas) {
    dir_.write("out.sisx", "earlier");
    dir_.write("not-a-package.sis", "not a package at all, but long enough");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(expand(arg));
    const std::vector<std::string> before = names();
    const Result r = sissign(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(expand(GetParam().err), 0), 0u) << r.err;
    EXPECT_EQ(test::readFile(path("out.sisx")), "earlier");
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Fails,
    ::testing::Values(
        FailureCase{"KeyOfAnotherCertificate",
                    {"$IN", "$OUT", "$DATA/rsa-self.pem", "$DATA/leaf-key.pem"},
                    "$DATA/leaf-key.pem: the key does not match the certificate of "
                    "$DATA/rsa-self.pem\n"},
        FailureCase{"DsaKeyForRsaCertificate",
                    {"$IN", "$OUT", "$DATA/rsa-self.pem", "$DATA/dsa-pkcs8.pem"},
                    "$DATA/dsa-pkcs8.pem: the key does not match"},
        FailureCase{"EncryptedKeyWithoutPassword",
                    {"$IN", "$OUT", "$DATA/rsa-self.pem", "$DATA/rsa-pkcs8-aes256.pem"},
                    "$DATA/rsa-pkcs8-aes256.pem: "},
        FailureCase{"WrongPassword",
                    {"$IN", "$OUT", "$DATA/rsa-self.pem", "$DATA/rsa-traditional-des3.pem",
                     "not-it"},
                    "$DATA/rsa-traditional-des3.pem: "},
        FailureCase{"KeyAsCertificate",
                    {"$IN", "$OUT", "$DATA/rsa-pkcs8.pem", "$DATA/rsa-pkcs8.pem"},
                    "$DATA/rsa-pkcs8.pem: "},
        FailureCase{"NotAPackage",
                    {"$DIR/not-a-package.sis", "$OUT", "$DATA/rsa-self.pem",
                     "$DATA/rsa-pkcs8.pem"},
                    "$DIR/not-a-package.sis: not a Symbian 9 package"},
        FailureCase{"UnsignNotAPackage",
                    {"-u", "$DIR/not-a-package.sis", "$OUT"},
                    "$DIR/not-a-package.sis: not a Symbian 9 package"},
        FailureCase{"MissingInput", {"-u", "$IN.missing", "$OUT"}, "$IN.missing: "},
        FailureCase{"OutputFolderMissing",
                    {"$IN", "$OUT/no/such.sisx", "$DATA/rsa-self.pem", "$DATA/rsa-pkcs8.pem"},
                    "$OUT/no/such.sisx: cannot create"}));

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsTwo) {
    const Result r = sissign(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "sissign: " + GetParam().message + "\n");
    EXPECT_NE(r.err.find("usage: sissign [-s] in.sis out.sisx cert key [password]\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Usage,
    ::testing::Values(
        UsageCase{"Nothing", {}, "nothing to do"},
        UsageCase{"TooFew", {"a.sis", "b.sisx", "c.pem"},
                  "signing takes a package, an output, a certificate and a key"},
        UsageCase{"TooMany", {"-s", "a", "b", "c", "d", "e", "f"},
                  "signing takes a package, an output, a certificate and a key"},
        UsageCase{"UnknownOption", {"-x", "a", "b", "c", "d"}, "unknown option '-x'"},
        UsageCase{"UnsignOneFile", {"-u", "a.sisx"}, "-u takes a package and an output"},
        UsageCase{"ShowTwo", {"-p", "a", "b"}, "-p takes one package"},
        UsageCase{"NewCertOneFile", {"--new-cert", "c.pem"},
                  "--new-cert takes a certificate file and a key file"},
        UsageCase{"NewCertSameFile", {"--new-cert", "c.pem", "c.pem"},
                  "the certificate and the key need two files"},
        UsageCase{"DaysNotANumber", {"--new-cert", "c", "k", "--days", "ten"},
                  "--days needs a positive number, not 'ten'"},
        UsageCase{"BitsOutOfRange", {"--new-cert", "c", "k", "--bits", "512"},
                  "--bits must be 1024 to 4096"},
        UsageCase{"ValueMissing", {"--new-cert", "c", "k", "--subject"},
                  "--subject needs a value"}));

TEST(HelpTest, HelpAndVersionOnStandardOutput) {
    for (const char* arg : {"-h", "--help"}) {
        const Result r = sissign({arg});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: sissign [-s] in.sis out.sisx cert key [password]\n", 0), 0u);
        EXPECT_EQ(r.err, "");
    }
    const Result v = sissign({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "sissign " TOVRIN_VERSION "\n");
}

// A new key and certificate: the key readable by its owner alone, encrypted when a password is
// given, and the pair signs a package that verifies; a validity past 2049 makes nothing.
TEST_F(SissignTest, NewCertificate) {
    struct Case {
        const char* password;
        const char* pemLabel;
    };
    for (const Case& c : {Case{"", "-----BEGIN PRIVATE KEY-----"},
                          Case{"secret words", "-----BEGIN ENCRYPTED PRIVATE KEY-----"}}) {
        std::vector<std::string> args = {"--new-cert",  path("me.pem"), path("me.key"),
                                         "--subject",   "CN=Demo Maker,O=Demo,C=FI",
                                         "--bits",      "1024",
                                         "--days",      "365"};
        if (*c.password) args.insert(args.end(), {"--password", c.password});
        const Result made = sissign(args);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(test::readFile(path("me.key")).rfind(c.pemLabel, 0), 0u) << c.password;
        EXPECT_TRUE(isOwnerOnlyFile(path("me.key")));
        std::vector<std::string> sign = {in_, path("me.sisx"), path("me.pem"), path("me.key")};
        if (*c.password) {
            EXPECT_EQ(sissign(sign).status, 1) << "signed without the password";
            sign.push_back(c.password);
        }
        ASSERT_EQ(sissign(sign).status, 0) << c.password;
        const Result shown = sissign({"-p", path("me.sisx")});
        EXPECT_EQ(shown.status, 0) << shown.out;
        EXPECT_NE(shown.out.find("  certificate 0: CN=Demo Maker,O=Demo,C=FI\n"), std::string::npos)
            << shown.out;
        EXPECT_NE(shown.out.find(", self-signed"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("RSA 1024 bits"), std::string::npos) << shown.out;
    }
    const std::vector<std::string> before = names();
    const Result late = sissign({"--new-cert", path("late.pem"), path("late.key"), "--days", "40000"});
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.err.rfind("sissign: --days 40000: the certificate would be valid past 2049", 0),
              0u)
        << late.err;
    EXPECT_EQ(names(), before);
}

#ifndef _WIN32
// openssl, given the bytes a chain covers and its signature, agrees that a key and certificate
// it made signed them.
TEST_F(SissignTest, OpensslVerifiesTheSignature) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    const std::string quiet = " >/dev/null 2>&1";
    // An RSA key and certificate openssl makes now, and the DSA pair it made for the crypto
    // tests.
    const std::string rsaKey = path("o.key"), rsaCert = path("o.pem");
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -sha1 -days 30 -subj "
                           "/CN=openssl -keyout '" + rsaKey + "' -out '" + rsaCert + "'" + quiet)
                              .c_str()),
              0);
    const std::pair<std::string, std::string> pairs[] = {
        {rsaCert, rsaKey}, {kData + "dsa-self.pem", kData + "dsa-pkcs8.pem"}};
    for (const auto& [cert, key] : pairs) {
        ASSERT_EQ(sissign({in_, path("o.sisx"), cert, key}).status, 0) << key;
        sis::FileSource source;
        std::string err;
        ASSERT_TRUE(source.open(path("o.sisx"), &err));
        sis9::PackageParts parts;
        ASSERT_TRUE(sis9::readPackageParts(source, &parts, &err)) << err;
        sis9::ControllerChains chains;
        ASSERT_TRUE(sis9::findChains(parts.controller, &chains, &err));
        sis9::Chain chain;
        ASSERT_TRUE(sis9::decodeChain(parts.controller.data() + chains.chains[0].offset,
                                      chains.chains[0].size, &chain, &err));
        const std::string covered(parts.controller.begin() + ptrdiff_t(chains.bodyOffset),
                                  parts.controller.begin() + ptrdiff_t(chains.chains[0].offset));
        std::string signature = test::asString(chain.signatures[0].value);
        // openssl reads a DSA signature as bare DER: the zeros that fill the blob to 48 go.
        if (signature.size() == 48 && signature[0] == 0x30)
            signature.resize(2 + static_cast<unsigned char>(signature[1]));
        dir_.write("covered.bin", covered);
        dir_.write("sig.bin", signature);
        const std::string verify = "openssl x509 -in '" + cert + "' -pubkey -noout > '" +
                                   path("pub.pem") + "' && openssl dgst -sha1 -verify '" +
                                   path("pub.pem") + "' -signature '" + path("sig.bin") + "' '" +
                                   path("covered.bin") + "'" + quiet;
        EXPECT_EQ(std::system(verify.c_str()), 0) << key;
        // The same check over other bytes fails: the command does judge.
        dir_.write("covered.bin", covered + "x");
        EXPECT_NE(std::system(verify.c_str()), 0) << key;
    }
}
#endif

}  // namespace
}  // namespace tovrin::sissign
