#include "Password.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kKeyLength = 32;
std::atomic<int> g_derivations = 0; // imports derive away from the screen

// OpenSSL's PBKDF2 is several times faster than a generic HMAC loop, which
// is what lets the count stay high while a login stays quick.
QByteArray derive(const QString &plain, const QByteArray &salt, int iterations) {
    ++g_derivations;
    const QByteArray pass = plain.toUtf8();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        return {};
    return key;
}

struct Parsed {
    bool ok = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

Parsed parse(const QString &stored) {
    Parsed p;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return p;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > Password::kMaxIterations)
        return p;
    p.salt = QByteArray::fromBase64(parts[2].toLatin1());
    p.key = QByteArray::fromBase64(parts[3].toLatin1());
    p.ok = !p.salt.isEmpty() && p.key.size() == kKeyLength;
    return p;
}
} // namespace

QString Password::hash(const QString &plain, int iterations) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(plain, salt, iterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool Password::verify(const QString &plain, const QString &stored) {
    const Parsed p = parse(stored);
    if (!p.ok)
        return false;
    const QByteArray key = derive(plain, p.salt, p.iterations);
    // Comparison whose time does not depend on where the first difference is.
    return key.size() == kKeyLength && CRYPTO_memcmp(key.constData(), p.key.constData(), kKeyLength) == 0;
}

void Password::verifyDummy(const QString &plain) {
    // A fixed salt is fine: the result is thrown away, only the cost counts.
    static const QByteArray salt = QByteArrayLiteral("orvelin-no-user!");
    derive(plain, salt, kIterations);
}

bool Password::needsUpgrade(const QString &stored) {
    const Parsed p = parse(stored);
    return p.ok && p.iterations < kIterations;
}

QString Password::forSave(const QString &typed, bool boxTouched, const QString &stored) {
    if (!boxTouched && !stored.isEmpty())
        return stored;
    return hash(typed);
}

int Password::derivationCount() {
    return g_derivations;
}
