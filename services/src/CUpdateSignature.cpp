/*
 * Checks a detached signature over a block of bytes with OpenSSL, using a public key read from a
 * PEM file. Each failure on the way, from an unreadable key file to a mismatch, gives the same
 * false, so callers cannot tell them apart.
 */
#include "CUpdateSignature.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
} // namespace

bool CUpdateSignature::Verify(
    const QByteArray& data, const QByteArray& signature, const QString& publicKeyPemPath)
{
    if (signature.isEmpty())
        return false;
    QFile keyFile(publicKeyPemPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = keyFile.readAll();

    // The BIO reads pem in place without copying it, so pem has to outlive bio.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return false;

    // Ed25519 and Ed448 hash internally and take no digest.
    const int type = EVP_PKEY_get_base_id(key.get());
    const EVP_MD* md = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; a mismatch gives 0 and an error may give a negative value, which a
    // plain truth test would accept.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               static_cast<size_t>(signature.size()),
               reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()))
        == 1;
}
