// The update's signed manifest: the input as a whole file (split into its
// signed text and signature, then verified against a key made for the run)
// and as a signed text whose fields are read. Fields that read come back the
// same from the text they write, and that text signed with the run's key
// verifies and reads the same; nothing else verifies.

#include "CUpdateManifest.h"
#include "FuzzSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

EVP_PKEY* runKey()
{
    static EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    return key;
}

const QString& keyPath()
{
    static const QString path = [] {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, runKey());
        char* pem = nullptr;
        const long length = BIO_get_mem_data(bio, &pem);
        const std::string written = mosaiq::fuzz::WriteFile(
            "update-key.pem", reinterpret_cast<const uint8_t*>(pem), size_t(length));
        BIO_free(bio);
        return QString::fromStdString(written);
    }();
    return path;
}

QByteArray sign(const QByteArray& text)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 64;
    QByteArray signature(64, '\0');
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, runKey());
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
        reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
    EVP_MD_CTX_free(context);
    return signature.left(int(length));
}

bool sameFields(const CUpdateManifest& a, const CUpdateManifest& b)
{
    return a.version == b.version && a.fileName == b.fileName && a.size == b.size && a.sha256 == b.sha256
        && a.argument == b.argument;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    QString error;

    QByteArray signedText;
    QByteArray signature;
    if (CUpdateManifest::Split(input, signedText, signature, error)) {
        FUZZ_CHECK(!signature.isEmpty());
        FUZZ_CHECK(input.startsWith(signedText));
    } else {
        FUZZ_CHECK(signedText.isEmpty() && signature.isEmpty());
    }
    // No input carries a signature by a key made for this run.
    CUpdateManifest file;
    FUZZ_CHECK(!file.Read(input, keyPath(), error));
    FUZZ_CHECK(!error.isEmpty());
    FUZZ_CHECK(file.size == -1 && file.version.isEmpty());

    CUpdateManifest fields;
    if (!fields.ParseFields(input, error)) {
        FUZZ_CHECK(fields.size == -1 && fields.fileName.isEmpty());
        return 0;
    }
    FUZZ_CHECK(fields.size > 0 && fields.size <= CUpdateManifest::MaxUpdateSize);
    FUZZ_CHECK(fields.sha256.size() == 32);
    const QByteArray text = fields.SignedText();
    CUpdateManifest again;
    FUZZ_CHECK(again.ParseFields(text, error));
    FUZZ_CHECK(sameFields(fields, again));
    CUpdateManifest verified;
    FUZZ_CHECK(verified.Read(CUpdateManifest::WithSignature(text, sign(text)), keyPath(), error));
    FUZZ_CHECK(sameFields(fields, verified));
    return 0;
}
