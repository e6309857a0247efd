/*
 * Maps checksum names to Hash values and those to Qt's digest algorithms; a caller goes from text
 * through fromString to toQAlgorithm.
 */
#include "QtDownloaderHash.h"

namespace QtDownloader {

const QMap<QString, Hash::Algorithm> Hash::s_algorithms = {
    { QStringLiteral("md5"), Hash::Md5 },
    { QStringLiteral("sha224"), Hash::Sha224 },
    { QStringLiteral("sha256"), Hash::Sha256 },
    { QStringLiteral("sha384"), Hash::Sha384 },
    { QStringLiteral("sha512"), Hash::Sha512 },
    { QStringLiteral("sha3_224"), Hash::Sha3_224 },
    { QStringLiteral("sha3_256"), Hash::Sha3_256 },
    { QStringLiteral("sha3_384"), Hash::Sha3_384 },
    { QStringLiteral("sha3_512"), Hash::Sha3_512 },
};

// The match is exact, case included: "sha256" gives Sha256, while "SHA256" or an unknown name
// gives None.
Hash::Algorithm Hash::fromString(const QString& name)
{
    return s_algorithms.value(name, Hash::None);
}

QCryptographicHash::Algorithm Hash::toQAlgorithm(Algorithm algorithm)
{
    switch (algorithm) {
    case Sha224:
        return QCryptographicHash::Sha224;
    case Sha256:
        return QCryptographicHash::Sha256;
    case Sha384:
        return QCryptographicHash::Sha384;
    case Sha512:
        return QCryptographicHash::Sha512;
    case Sha3_224:
        return QCryptographicHash::Keccak_224;
    case Sha3_256:
        return QCryptographicHash::Keccak_256;
    case Sha3_384:
        return QCryptographicHash::Keccak_384;
    case Sha3_512:
        return QCryptographicHash::Keccak_512;
    // Md5 has no case of its own and lands here together with None, so a caller must rule out None
    // beforehand.
    default:
        return QCryptographicHash::Md5;
    }
}

} // namespace QtDownloader
