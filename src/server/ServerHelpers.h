#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

class QWidget;

namespace karve::plugin {

// Small questions to the server and the value-list protocol. Each routine
// runs one statement on its own query over the shared connection and frees
// it on every path.
class ServerHelpers {
public:
    static QString NomeEmpresa(double codigoEmpresa);
    static std::unique_ptr<QImage> LogotipoEmpresa();
    static QString UsuarioBanco();
    static QVariant EmpresaAtual(); // 32-bit integer; 0 when the server has none
    static double DataHoraServidor();
    static void LimpaClausulaIn(int chave);
    // Numbers (16/32-bit signed, float, double, currency, 8-bit unsigned) go to
    // NUMERO, dates to DATA, strings to CARACTER; any other type fails with
    // "Tipo de dado inválido!" before anything runs.
    static void InsereClausulaIn(int chave, const QVariant& valor);
    static QString LeParametrosSessao();
    static bool ValidaPeriodo(QWidget* controleInicial, QWidget* controleFinal, double dataInicial,
                              double dataFinal);

    // The text a value is sent as (exposed for tests); throws for unsupported types.
    static QString clausulaInText(const QVariant& valor, QString* coluna);
    // Bitmap bytes as stored, with an optional 8-byte graphic header skipped.
    static QByteArray stripGraphicHeader(const QByteArray& raw);
};

} // namespace karve::plugin
