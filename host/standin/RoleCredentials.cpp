/*
 * Creates the stored form of database role passwords. store draws a 16-byte random salt and
 * hex-encodes it. It then writes the upper-cased role name, the salt, the iteration count and the
 * digest into karve.papel_banco, replacing any row of that name.
 */
#include "RoleCredentials.h"

#include "SqliteStatement.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace karve::standin {

// The first round hashes the salt followed by the password, and each later round prepends the
// previous digest, so any count below 2 gives one round. The salt is used exactly as passed; store
// passes the hex text, not the raw bytes.
QString RoleCredentials::digest(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray secret = password.toUtf8();
    QByteArray h = QCryptographicHash::hash(salt + secret, QCryptographicHash::Sha256);
    for (int i = 1; i < iterations; ++i)
        h = QCryptographicHash::hash(h + salt + secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(h.toHex());
}

void RoleCredentials::store(sqlite3* db, const QString& role, const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          static_cast<qsizetype>(salt.size() / 4));
    const QString saltHex = QString::fromLatin1(salt.toHex());
    SqliteStatement insert(db, "insert or replace into karve.papel_banco "
                               "(nome, sal, iteracoes, hash_senha) values (?, ?, ?, ?)");
    insert.exec(role.toUpper(), saltHex, kIterations,
                digest(password, saltHex.toLatin1(), kIterations));
}

QString RoleCredentials::randomPassword(int length) {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    // sizeof counts the terminating NUL, so subtracting 1 keeps bounded() inside the 56 printable
    // characters.
    const int n = static_cast<int>(sizeof(alphabet) - 1);
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
    return out;
}

} // namespace karve::standin
