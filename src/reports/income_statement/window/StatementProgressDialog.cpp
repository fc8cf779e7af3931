/*
 * Builds the progress dialog shown over a report window during a statement run: a step label, a
 * period label, a bar with one notch per StatementStep, and a cancel button, each text picked by
 * tr3 from a Portuguese, Spanish and English triple. A single-shot timer shows the dialog only
 * after kShowAfterMs, and only if no cancel came first. While the dialog exists, an
 * application-wide event filter turns Esc in the report window or the dialog, and a close of the
 * report window, into one reject(). reject() emits cancelRequested once and records nothing else;
 * the close is kept in m_closeRequested for the caller to act on after the run.
 */
#include "StatementProgressDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace karve::reports {

namespace {

using Texts = std::array<const char*, 3>;

// Portuguese for any language number but 2 and 3, as the module's translators.
QString tr3(const Texts& texts, int language) {
    // Maps language 1, 2, 3 to index 0, 1, 2; for example language 3 reads texts[2], the English
    // text.
    const int i = language >= 1 && language <= 3 ? language - 1 : 0;
    return QString::fromUtf8(texts[static_cast<size_t>(i)]);
}

// stepName indexes this table by the step's enum value, so its entries follow StatementStep's
// order.
const Texts kSteps[] = {
    {"Estoque inicial, compras, vendas e estoque final",
     "Existencias iniciales, compras, ventas y existencias finales",
     "Opening stock, purchases, sales and closing stock"},
    {"Recebimentos", "Cobros", "Receipts"},
    {"Pagamentos", "Pagos", "Payments"},
    {"Despesas", "Gastos", "Expenses"},
    {"Resultados", "Resultados", "Results"},
};

} // namespace

StatementProgressDialog::StatementProgressDialog(QWidget* window, int language,
                                                 const QString& periods)
    : QDialog(window), m_window(window), m_language(language), m_step(new QLabel(this)),
      m_periods(new QLabel(periods, this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(tr3({"Cancelar", "Cancelar", "Cancel"}, language), this)),
      m_showTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("F_ProgressoDemonstrativo"));
    setWindowTitle(tr3({"Lendo o demonstrativo", "Leyendo el estado de resultados",
                        "Reading the income statement"},
                       language));
    // Over the report window only: the host and its other windows stay usable.
    setWindowModality(Qt::WindowModal);
    m_step->setObjectName(QStringLiteral("lbEtapa"));
    m_periods->setObjectName(QStringLiteral("lbPeriodo"));
    m_bar->setObjectName(QStringLiteral("pbEtapas"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));
    // The bar runs from 0 to Count, so setStep(Count) fills it completely.
    m_bar->setRange(0, static_cast<int>(StatementStep::Count));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_step);
    layout->addWidget(m_periods);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    // Emitted during construction, stepShown(0) reaches no receiver, because callers connect only
    // after the constructor returns.
    setStep(0);
    connect(m_cancel, &QPushButton::clicked, this, &StatementProgressDialog::reject);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        // A cancel before the delay runs out keeps the dialog hidden for good.
        if (!m_cancelled)
            show();
    });
    m_showTimer->start(kShowAfterMs);
    // Installed on the application so it sees the report window's keys and close as well as the
    // dialog's; the destructor removes it, so the interception lasts exactly as long as the
    // dialog.
    qApp->installEventFilter(this);
}

StatementProgressDialog::~StatementProgressDialog() {
    qApp->removeEventFilter(this);
}

QString StatementProgressDialog::stepName(StatementStep step, int language) {
    const int i = static_cast<int>(step);
    // An out-of-range step gives an empty name, so setStep(Count) at the end clears the label
    // while the bar shows full.
    if (i < 0 || i >= static_cast<int>(StatementStep::Count))
        return {};
    return tr3(kSteps[i], language);
}

QString StatementProgressDialog::periodText(int language, const QString& from, const QString& to,
                                            int columns) {
    QString text =
        tr3({"Período: %1 a %2", "Período: %1 a %2", "Period: %1 to %2"}, language).arg(from, to);
    // A single column adds nothing; 12 columns append " (12 periods read together)" in English.
    if (columns > 1)
        text += tr3({" (%1 períodos lidos juntos)", " (%1 períodos leídos juntos)",
                     " (%1 periods read together)"},
                    language)
                    .arg(columns);
    return text;
}

void StatementProgressDialog::setStep(int step) {
    m_step->setText(stepName(static_cast<StatementStep>(step), m_language));
    m_bar->setValue(step);
    Q_EMIT stepShown(step);
}

QString StatementProgressDialog::stepText() const {
    return m_step->text();
}

void StatementProgressDialog::reject() {
    // The dialog stays until the run has stopped; it only asks once.
    if (m_cancelled)
        return;
    // QDialog::reject is not called, so the dialog stays open until its owner destroys it; the
    // disabled button shows that the request was taken.
    m_cancelled = true;
    m_cancel->setEnabled(false);
    Q_EMIT cancelRequested();
}

bool StatementProgressDialog::belongsToRun(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // window() climbs to the top-level widget, so Esc in any child of the report window or of this
    // dialog counts.
    QWidget* top = widget->window();
    return top == m_window || top == this;
}

bool StatementProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || !belongsToRun(watched))
            break;
        // Taken here, so the window's own Esc (leave the window) never runs.
        event->accept();
        // ShortcutOverride is accepted so that Esc is not turned into a shortcut, but only the
        // KeyPress cancels, so one key press asks once.
        if (event->type() == QEvent::KeyPress)
            reject();
        return true;
    }
    case QEvent::Close:
        // Only the report window's own close is refused; closes of other windows pass through.
        if (watched != m_window)
            break;
        m_closeRequested = true;
        event->ignore();
        reject();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace karve::reports
