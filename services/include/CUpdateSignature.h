#pragma once

#include <QByteArray>
#include <QString>

// Checks a detached signature over exact bytes with a PEM public key
// (Ed25519, or RSA/ECDSA over SHA-256).
class CUpdateSignature {
public:
    static bool Verify(const QByteArray& data, const QByteArray& signature, const QString& publicKeyPemPath);
};
