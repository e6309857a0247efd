/*
 * Turns a signed text manifest into the fields of one update, and writes such a manifest back.
 * Read takes the path for incoming files: Split cuts the text from its signature,
 * CUpdateSignature::Verify checks that text byte for byte against the installed key, and
 * ParseFields then fills the object. SignedText and WithSignature go the other way, so their
 * layout has to stay in step with what Split and the parser accept.
 */
#include "CUpdateManifest.h"

#include "CUpdateSignature.h"
#include "CVersionString.h"

#include <QFileInfo>
#include <QList>

const char* const CUpdateManifest::FirstLine = "Orvan update manifest 1";

namespace {

const QByteArray kSignatureField = QByteArrayLiteral("Signature: ");

bool isPlainText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Strict: every byte valid UTF-8, so the text is what was signed.
bool decodeUtf8(const QByteArray& bytes, QString& text)
{
    text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes;
}

} // namespace

bool CUpdateManifest::Split(
    const QByteArray& file, QByteArray& signedText, QByteArray& signature, QString& error)
{
    signedText.clear();
    signature.clear();
    if (file.size() > MaxFileSize) {
        error = QStringLiteral("The update's signature file is larger than %1 bytes.").arg(MaxFileSize);
        return false;
    }
    // The signature line is the first line that starts with its name.
    int at = file.startsWith(kSignatureField) ? 0 : file.indexOf("\n" + kSignatureField);
    if (at < 0) {
        error = QStringLiteral("The update's signature file holds no signature.");
        return false;
    }
    // The search finds the newline before the field. In "A: 1\nSignature: QQ==\n" that is index 4;
    // stepping to 5 keeps the newline in the signed text, where parseFieldsOf requires it.
    if (at > 0)
        ++at;
    QByteArray line = file.mid(at + kSignatureField.size());
    if (line.endsWith('\n'))
        line.chop(1);
    // Whatever follows the signature line would not be covered by the signature, so one closing
    // newline is all that may come after it.
    if (line.contains('\n')) {
        error = QStringLiteral("The update's signature file goes on after its signature.");
        return false;
    }
    // Without the abort option Qt skips characters outside the Base64 alphabet, and a damaged
    // signature line would still decode to something.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        error = QStringLiteral("The update's signature is not Base64.");
        return false;
    }
    signedText = file.left(at);
    signature = decoded.decoded;
    return true;
}

bool CUpdateManifest::ParseFields(const QByteArray& signedText, QString& error)
{
    *this = CUpdateManifest();
    // The parser stores values before it judges them; the second reset keeps a refused manifest
    // from leaving some fields filled.
    if (!parseFieldsOf(signedText, error)) {
        *this = CUpdateManifest();
        return false;
    }
    return true;
}

bool CUpdateManifest::parseFieldsOf(const QByteArray& signedText, QString& error)
{
    const QByteArray head = QByteArray(FirstLine) + '\n';
    QString text;
    if (!signedText.startsWith(head) || !signedText.endsWith('\n') || !decodeUtf8(signedText, text)) {
        error = QStringLiteral("The update's signature file is not an update manifest.");
        return false;
    }
    // The head's byte count also serves as a character index, which holds as long as FirstLine is
    // ASCII.
    QStringList lines = text.mid(head.size()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the final line end
    bool seenVersion = false, seenFile = false, seenSize = false, seenDigest = false, seenArgument = false;
    for (const QString& line : lines) {
        // The first ": " divides the line, so a value may itself contain one. A blank line has
        // none and is refused.
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0 || !isPlainText(line)) {
            error = QStringLiteral("The update manifest holds an unreadable line.");
            return false;
        }
        const QString name = line.left(colon);
        const QString value = line.mid(colon + 2);
        bool* seen = nullptr;
        bool valid = true;
        if (name == QLatin1String("Version")) {
            seen = &seenVersion;
            version = value;
            valid = CVersionString(CAtlString(value)).IsValid();
        } else if (name == QLatin1String("File")) {
            seen = &seenFile;
            fileName = value;
            valid = !value.isEmpty();
        } else if (name == QLatin1String("Size")) {
            seen = &seenSize;
            // Nineteen digits can still exceed a 64-bit integer, as 9999999999999999999 does;
            // toLongLong then returns 0, which the range check below refuses.
            bool number = value.size() <= 19;
            for (const QChar c : value)
                number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            size = number && !value.isEmpty() ? value.toLongLong() : -1;
            valid = size > 0 && size <= MaxUpdateSize;
        } else if (name == QLatin1String("SHA-256")) {
            seen = &seenDigest;
            // fromHex skips characters that are not hex digits, so length and alphabet are checked
            // first: 64 digits give 32 bytes.
            bool hex = value.size() == 64;
            for (const QChar c : value) {
                const char16_t u = c.unicode();
                hex = hex
                    && ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
            }
            sha256 = hex ? QByteArray::fromHex(value.toLatin1()) : QByteArray();
            valid = sha256.size() == 32;
        } else if (name == QLatin1String("Argument")) {
            seen = &seenArgument;
            argument = value;
        } else {
            error = QStringLiteral("The update manifest holds an unknown field \"%1\".").arg(name.left(40));
            return false;
        }
        if (*seen) {
            error = QStringLiteral("The update manifest names %1 twice.").arg(name);
            return false;
        }
        *seen = true;
        if (!valid) {
            error = QStringLiteral("The update manifest's %1 is not valid.").arg(name);
            return false;
        }
    }
    // Argument is optional and so not asked for here; SignedText leaves its line out when it is
    // empty.
    if (!seenVersion || !seenFile || !seenSize || !seenDigest) {
        error = QStringLiteral("The update manifest lacks its version, file, size or digest.");
        return false;
    }
    return true;
}

bool CUpdateManifest::Read(const QByteArray& file, const QString& publicKeyPemPath, QString& error)
{
    *this = CUpdateManifest();
    QByteArray signedText;
    QByteArray signature;
    if (!Split(file, signedText, signature, error))
        return false;
    // Verify returns a plain false for a missing key as well as for a bad signature; this check
    // gives the missing key its own message.
    if (!QFileInfo(publicKeyPemPath).isFile()) {
        error = QStringLiteral("The installed update key %1 is missing.").arg(publicKeyPemPath);
        return false;
    }
    // Nothing of the text is looked at before its signature holds.
    if (!CUpdateSignature::Verify(signedText, signature, publicKeyPemPath)) {
        error = QStringLiteral("The update's signature does not verify against the installed key %1.")
                    .arg(publicKeyPemPath);
        return false;
    }
    return ParseFields(signedText, error);
}

QByteArray CUpdateManifest::SignedText() const
{
    QByteArray text = QByteArray(FirstLine) + '\n';
    text += "Version: " + version.toUtf8() + '\n';
    text += "File: " + fileName.toUtf8() + '\n';
    text += "Size: " + QByteArray::number(size) + '\n';
    text += "SHA-256: " + sha256.toHex() + '\n';
    if (!argument.isEmpty())
        text += "Argument: " + argument.toUtf8() + '\n';
    return text;
}

// signedText must end with a newline, as SignedText's result does; otherwise Split would not see
// the signature at the start of a line.
QByteArray CUpdateManifest::WithSignature(const QByteArray& signedText, const QByteArray& signature)
{
    return signedText + kSignatureField + signature.toBase64() + '\n';
}
