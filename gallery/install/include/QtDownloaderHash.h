#pragma once

#include <QCryptographicHash>
#include <QMap>
#include <QString>

namespace QtDownloader {

// Digest algorithms of a download, chosen by name. There is deliberately no
// SHA-1; the "sha3_" names select Qt's Keccak variants, as the servers'
// published digests were made with them.
class Hash {
public:
    enum Algorithm : qint32 {
        None = 0,
        Md5 = 1,
        Sha224 = 2,
        Sha256 = 3,
        Sha384 = 4,
        Sha512 = 5,
        Sha3_224 = 6,
        Sha3_256 = 7,
        Sha3_384 = 8,
        Sha3_512 = 9,
    };

    static const QMap<QString, Algorithm> s_algorithms;

    // Exact, case-sensitive; None for a name not in the table.
    static Algorithm fromString(const QString& name);
    // Md5 for values outside the table.
    static QCryptographicHash::Algorithm toQAlgorithm(Algorithm algorithm);
};

} // namespace QtDownloader
