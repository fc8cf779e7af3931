/*
 * Builds the frameless error dialog, paints its background and warning icon in code, and routes
 * exceptions through Translate. A failure naming the online-accounting routine runs the
 * inconsistency sequence: record the inconsistencies on the server, show them in their own window
 * if there are any, then clear them. Any other failure is turned into the server's wording by
 * traduzir and shown modally in the memo. The raw text is kept in sMensagemTecnica for the popup
 * menu's copy, which joins the memo's lines with CR LF under two headings.
 */
#include "TF_Erro.h"

#include "Exception.h"
#include "MessageService.h"
#include "ModalRunner.h"
#include "PopupMenu.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace karve::plugin {

using karve::ui::ControlEvents;

namespace {
const QColor kNavy(0, 0, 128);

// A white 479 by 209 picture with a navy-to-blue band down its left 150 pixels, a navy border, and
// the brand name in white near the foot of the band.
QPixmap backgroundPicture() {
    QPixmap pixmap(479, 209);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(90, 120, 200));
    p.fillRect(QRect(0, 0, 150, 209), band);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawRect(QRectF(1, 1, 477, 207));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 150, 150, 40), Qt::AlignCenter, QStringLiteral("Karve"));
    return pixmap;
}

// A yellow warning triangle with a dark exclamation bar and dot, on a transparent ground so that
// it sits over the background picture.
QPixmap iconPicture() {
    QPixmap pixmap(48, 49);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(24, 3);
    triangle.lineTo(46, 45);
    triangle.lineTo(2, 45);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(230, 170, 0));
    p.setPen(QPen(QColor(120, 80, 0), 2));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    p.drawRoundedRect(QRectF(21.5, 15, 5, 19), 2, 2);
    p.drawEllipse(QRectF(21.5, 36, 5, 5));
    return pixmap;
}

// One statement on a query of its own, freed on every path.
void execute(const QString& statement) {
    karve::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(statement);
    q.execSql();
}
} // namespace

TF_Erro::TF_Erro(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture());
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(iconPicture());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, kNavy);
    memoPal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPal);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // The button never takes focus, so clicking it leaves focus in the memo, the widget the popup
    // menu is attached to.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonPal = SpeedButton1->palette();
    buttonPal.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonPal);

    PopupMenu1 = new karve::ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 =
        PopupMenu1->addItem(QStringLiteral("Copiar informações técnicas"), {},
                            [this](QObject* s) { Copiarinformaestcnicas1Click(s); });
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    // Fechar ends the dialog through the same handler as the OK button.
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                                  [this](QObject* s) { SpeedButton1Click(s); });
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    PopupMenu1->attachTo(Memo1);

    ControlEvents::of(SpeedButton1).onClick = [this](QObject* s) { SpeedButton1Click(s); };
    Memo1->setFocus();
}

QString TF_Erro::gravaInconsistenciaSql() {
    // The pieces are joined without line breaks; the leading spaces of the middle piece keep BEGIN
    // apart from the package call.
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
           QStringLiteral("END;");
}

QString TF_Erro::zeraInconsistenciaSql() {
    // Clears the inconsistencies through the package, then deletes the table's rows.
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
           QStringLiteral("  DELETE KARVE_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
           QStringLiteral("END;");
}

QString TF_Erro::mensagemErroSql() {
    return QStringLiteral("select karve.pkg_erro.mensagem_erro(:1) mensagem from dual");
}

karve::ui::ModuleApplication::ExceptionHook TF_Erro::hook() {
    QPointer<TF_Erro> self(this);
    return [self](QObject* sender, const karve::Exception& e) {
        if (self)
            self->Translate(sender, e);
        else
            karve::ui::MessageService::error(e.message());
    };
}

void TF_Erro::Translate(QObject*, const karve::Exception& e) {
    const QString message = e.message();
    // The match is case-sensitive and takes priority: such a failure never reaches the memo, and
    // sMensagemTecnica keeps the previous message.
    if (message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive)) {
        processarInconsistencias();
        return;
    }
    const QString text = traduzir(message);
    if (isShowingModal()) {
        // A failure raised while the dialog is up gets a box of its own, so
        // the dialog's copy keeps matching what it shows.
        karve::ui::MessageService::error(text);
        return;
    }
    sMensagemTecnica = message;
    // Line ends are unified in this order so that a CR LF pair becomes one break: "a\r\nb\rc"
    // gives "a\nb\nc", whereas replacing lone CR first would turn the pair into two breaks and
    // leave an empty line.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(lines);
    Memo1->setFocus();
    // The memo and sMensagemTecnica are both set before the dialog opens, so a copy taken while it
    // is up matches this failure.
    karve::printing::ModalRunner::run(this);
}

QString TF_Erro::traduzir(const QString& message) {
    try {
        karve::db::Query q(this);
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(mensagemErroSql());
        q.paramByName(QStringLiteral("1")).setAsString(message);
        q.open();
        return q.fieldByName(QStringLiteral("mensagem"))->asString();
    } catch (const karve::Exception&) {
        // Without the server's words the raw message is still better than nothing.
        return message;
    }
}

void TF_Erro::processarInconsistencias() {
    // Runs outside the try: if recording fails, no window is made and the clearing statement does
    // not run.
    execute(gravaInconsistenciaSql());
    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia* window = nullptr;
    try {
        window = new TF_ProcessarContabilizacaoInconsistencia(
            karve::ui::ModuleApplication::instance().applicationWindow());
        // The query is closed and reopened so that it runs again against the table as recorded;
        // with no rows, the window is released without ever being shown.
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty())
            karve::printing::ModalRunner::run(window);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whether the window worked or failed, it is released and the records are cleared before any
    // stored failure is rethrown; an exception from the clearing itself leaves in its place.
    if (window)
        window->release();
    execute(zeraInconsistenciaSql());
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    setModalResult(karve::ui::ModalResult::Ok);
}

QString TF_Erro::memoText() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    // Example: "a\nb\n" splits into "a", "b" and an empty piece, which is dropped, giving
    // "a\r\nb\r\n"; "a\nb" gives the same result. An empty memo returns empty rather than a lone
    // CR LF.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no empty one.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QString TF_Erro::technicalText(const QString& memoText, const QString& technicalMessage) {
    const QString crlf = QStringLiteral("\r\n");
    // For a memo text of "Falha\r\n" the copy reads: first heading, "Falha", two empty lines,
    // second heading, the raw message, with every line ending in CR LF.
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + memoText + crlf + crlf +
           QStringLiteral("****** Mensagem Técnica ******") + crlf + technicalMessage + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QGuiApplication::clipboard()->setText(technicalText(memoText(), sMensagemTecnica));
}

void TF_Erro::showEvent(QShowEvent* event) {
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    Form::showEvent(event);
}

} // namespace karve::plugin
