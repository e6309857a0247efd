#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The signed statement of one update release: which version it is, the
// file's name, size and SHA-256 digest, and the argument it is started
// with. The update description is unsigned and may come from anyone on the
// network; only what this statement says is acted on.
//
// The file ("<update address>.sig") is UTF-8 text of lines ending in "\n":
//
//     Orvan update manifest 1
//     Version: 9.1.0.0
//     File: setup.run
//     Size: 48213
//     SHA-256: <64 lower-case hexadecimal digits>
//     Argument: --updated          (optional; absent or empty: none)
//     Signature: <Base64 of the signature>
//
// The signature covers every byte before "Signature: " and is checked with
// the installed public key (CUpdateSignature). Each field comes once, in
// any order; an unknown field, a control character or a second signature
// refuses the file.
class CUpdateManifest {
public:
    static const char* const FirstLine;
    // The largest manifest file read, and the largest update it may announce.
    static constexpr qint64 MaxFileSize = 1 << 20;
    static constexpr qint64 MaxUpdateSize = qint64(1) << 30;

    // Verifies the file with the key and reads its fields; false with
    // error set when it is malformed, unsigned or signed by another key.
    bool Read(const QByteArray& file, const QString& publicKeyPemPath, QString& error);

    // The two halves of a file, unchecked: the signed text (up to and
    // including the line end before "Signature: ") and the decoded signature.
    static bool Split(const QByteArray& file, QByteArray& signedText, QByteArray& signature, QString& error);
    // Reads the fields of a signed text that has been verified.
    bool ParseFields(const QByteArray& signedText, QString& error);

    // The text a release signs for these fields, and the whole file.
    QByteArray SignedText() const;
    static QByteArray WithSignature(const QByteArray& signedText, const QByteArray& signature);

    QString version;
    QString fileName;
    qint64 size = -1;
    QByteArray sha256; // 32 bytes
    QString argument; // empty: none

private:
    bool parseFieldsOf(const QByteArray& signedText, QString& error);
};
