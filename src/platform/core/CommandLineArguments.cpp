/*
 * Turns each argument after the program name into text by decoding its bytes with the file-name
 * codec and encoding that text back. An argument whose round trip does not give the same bytes is
 * refused with an exception showing those bytes.
 */
#include "CommandLineArguments.h"

#include "Exception.h"

#include <QFile>

namespace karve {

namespace {

// Printable ASCII as it is, every other byte as \xHH.
QString bytesShown(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QStringList CommandLineArguments::decode(int argc, const char* const* argv) {
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        if (QFile::encodeName(text) != bytes)
            throw Exception(QStringLiteral("argument %1 is not valid UTF-8 text: %2")
                                .arg(i)
                                .arg(bytesShown(bytes)));
        out << text;
    }
    return out;
}

} // namespace karve
