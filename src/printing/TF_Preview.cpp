/*
 * Builds the report preview window in code. The window holds a tool strip with exit, print and an
 * optional spreadsheet button, page-navigation and zoom groups, the page viewer, a status line,
 * and a popup menu whose items forward to those controls. Execute binds a report to the viewer and
 * shows the window modally through ModalRunner. The report is generated only when the page-number
 * edit is first entered, which FormShow forces. Keys in the edit and on the page area both go
 * through NumEdit1KeyDown, which tries figure selection first and otherwise applies
 * PreviewKeyMap's action, page move before scroll positions.
 */
#include "TF_Preview.h"

#include "ControlEvents.h"
#include "FormatSettings.h"
#include "ModalRunner.h"
#include "ModuleApplication.h"
#include "PageViewer.h"
#include "PopupMenu.h"
#include "PreviewKeyMap.h"
#include "TNumEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace karve::printing {

// A guarded pointer, which reads null once the window it points to has been deleted.
QPointer<TF_Preview> F_Preview;

using karve::ui::ControlEvents;

namespace {
// The colour used for button captions and group titles.
const QColor kNavy(0, 0, 128);

// Buttons without a caption show only their icon; captioned buttons show bold navy text under the
// icon. NoFocus means clicking a button does not take the focus from whichever control held it.
QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QString& hint, QStyle::StandardPixmap glyph, QSize size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(size);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    if (!caption.isEmpty()) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, kNavy);
        b->setPalette(pal);
    }
    return b;
}

// A sunken panel, 49 pixels high, with its title centred near the top. The label goes out through
// the pointer so the caller can name it and centre it again later.
QFrame* groupPanel(QWidget* parent, const QString& name, int width, const QString& title,
                   QLabel** label) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedSize(width, 49);
    auto* l = new QLabel(title, panel);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    l->setPalette(pal);
    // adjustSize must come before the move, because centring uses the label's adjusted width.
    l->adjustSize();
    l->move((width - l->width()) / 2, 2);
    *label = l;
    return panel;
}
} // namespace

// The order matters: AdrockComboBox1Change maps each entry by its index in this list, so
// reordering or renaming entries here changes the zoom each one sets.
QStringList TF_Preview::zoomEntries() {
    return {QStringLiteral("Largura da Página"),
            QStringLiteral("Página Inteira"),
            QStringLiteral("Tamanho Normal"),
            QStringLiteral("10%"),
            QStringLiteral("25%"),
            QStringLiteral("50%"),
            QStringLiteral("75%"),
            QStringLiteral("100%"),
            QStringLiteral("150%")};
}

TF_Preview::TF_Preview(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(979, 692);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 2, 0, 2);
    tools->setSpacing(0);
    B_Sair =
        speedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                    QStringLiteral("Fechar a janela"), QStyle::SP_DialogCloseButton, QSize(65, 50));
    B_Imprime =
        speedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                    QStringLiteral("Imprimir o relatório"), QStyle::SP_FileIcon, QSize(65, 50));
    B_Planilha = speedButton(ToolBar1, QStringLiteral("B_Planilha"), QStringLiteral("&Planilha"),
                             QStringLiteral("Salvar como planilha"), QStyle::SP_DialogSaveButton,
                             QSize(65, 50));
    // Hidden until Execute, which shows it only when an export callback is set.
    B_Planilha->setVisible(false);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedWidth(8);

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // 543 is only a starting width; it is widened below if the zoom group reaches further.
    Panel4->setFixedSize(543, 50);
    Panel2 =
        groupPanel(Panel4, QStringLiteral("Panel2"), 155, QStringLiteral("Paginação"), &Label2);
    Panel2->move(0, 0);
    Label2->setObjectName(QStringLiteral("Label2"));
    const QSize nav(25, 25);
    SpeedButton3 =
        speedButton(Panel2, QStringLiteral("SpeedButton3"), QString(),
                    QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward, nav);
    SpeedButton4 =
        speedButton(Panel2, QStringLiteral("SpeedButton4"), QString(),
                    QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward, nav);
    NumEdit1 = new karve::forms::TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // Placed by absolute geometry between the two left and the two right navigation buttons, which
    // are moved to x 7, 34, 98 and 125.
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setAlignment(karve::forms::TNumEdit::Alignment::Center);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    {
        QFont f = NumEdit1->font();
        f.setBold(true);
        f.setPointSize(10);
        NumEdit1->setFont(f);
    }
    SpeedButton5 = speedButton(Panel2, QStringLiteral("SpeedButton5"), QString(),
                               QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward, nav);
    SpeedButton6 = speedButton(Panel2, QStringLiteral("SpeedButton6"), QString(),
                               QStringLiteral("Última página"), QStyle::SP_MediaSkipForward, nav);
    SpeedButton3->move(7, 20);
    SpeedButton4->move(34, 20);
    SpeedButton5->move(98, 20);
    SpeedButton6->move(125, 20);

    Panel3 = groupPanel(Panel4, QStringLiteral("Panel3"), 138, QStringLiteral("Zoom"), &Label3);
    Panel3->move(158, 0);
    Label3->setObjectName(QStringLiteral("Label3"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->addItems(zoomEntries());
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // Wide enough for its longest entry ("Largura da Página") in the font in use.
    int zoomWidth = 124;
    // Each entry needs its text width plus the scroll-bar extent plus 24 pixels; the largest need
    // wins, and the width never goes below 124. Example: a 110-pixel text with a 16-pixel extent
    // needs 150.
    for (const QString& entry : zoomEntries())
        zoomWidth = std::max(
            zoomWidth, AdrockComboBox1->fontMetrics().horizontalAdvance(entry) +
                           AdrockComboBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24);
    AdrockComboBox1->setGeometry(7, 20, zoomWidth, 24);
    // The panel leaves 7 pixels on each side of the combo, its title is centred again, and the
    // outer panel grows to hold the zoom group's right edge.
    Panel3->setFixedWidth(zoomWidth + 14);
    Label3->move((Panel3->width() - Label3->width()) / 2, 2);
    Panel4->setFixedWidth(std::max(Panel4->width(), Panel3->x() + Panel3->width()));

    tools->addWidget(B_Sair);
    tools->addWidget(B_Imprime);
    tools->addWidget(B_Planilha);
    tools->addWidget(ToolButton7);
    tools->addWidget(Panel4);
    tools->addStretch(1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(ToolBar1);
    outer->addWidget(rule);

    ppViewer1 = new karve::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // This matches the first zoom entry, which FormShow selects with the combo's signals blocked.
    ppViewer1->setZoomMode(karve::PageViewer::ZoomMode::PageWidth);
    outer->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    {
        QFont f = L_Status->font();
        f.setBold(true);
        L_Status->setFont(f);
    }
    L_Status->move(11, 0);
    L_Status->setMinimumWidth(600);
    outer->addWidget(Panel1);

    // The page-number edit comes first, so it takes the focus when the window opens.
    setTabOrder(NumEdit1, AdrockComboBox1);
    // The page viewer follows the zoom combo in the tab order.
    setTabOrder(AdrockComboBox1, ppViewer1);

    PopupMenu1 = new karve::ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The shortcuts Ctrl+P, Ctrl+G, Ctrl+Z and Esc belong to the menu items. Print and exit click
    // the tool buttons, so the menu and the toolbar run the same handler.
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                                   [this](QObject* s) { Imprime1Click(s); });
    Imprime1->setObjectName(QStringLiteral("Imprime1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = PopupMenu1->addItem(QStringLiteral("Ir para página ..."),
                                       QKeySequence(Qt::CTRL | Qt::Key_G),
                                       [this](QObject* s) { Irparapgina1Click(s); });
    Irparapgina1->setObjectName(QStringLiteral("Irparapgina1"));
    Zoom1 = PopupMenu1->addItem(QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                [this](QObject* s) { Zoom1Click(s); });
    Zoom1->setObjectName(QStringLiteral("Zoom1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                                [this](QObject* s) { Sair1Click(s); });
    Sair1->setObjectName(QStringLiteral("Sair1"));
    setPopupMenu(PopupMenu1);

    // Handlers are registered through ControlEvents for each control, and FormShow runs on each
    // showing.
    onShow = [this](QObject* s) { FormShow(s); };
    ControlEvents::of(SpeedButton3).onClick = [this](QObject* s) { SpeedButton3Click(s); };
    ControlEvents::of(SpeedButton4).onClick = [this](QObject* s) { SpeedButton4Click(s); };
    ControlEvents::of(SpeedButton5).onClick = [this](QObject* s) { SpeedButton5Click(s); };
    ControlEvents::of(SpeedButton6).onClick = [this](QObject* s) { SpeedButton6Click(s); };
    ControlEvents::of(B_Imprime).onClick = [this](QObject* s) { B_ImprimeClick(s); };
    ControlEvents::of(B_Sair).onClick = [this](QObject* s) { B_SairClick(s); };
    ControlEvents::of(B_Planilha).onClick = [this](QObject* s) { B_PlanilhaClick(s); };
    ControlEvents& edit = ControlEvents::of(NumEdit1);
    edit.onEnter = [this](QObject* s) { NumEdit1Enter(s); };
    edit.onExit = [this](QObject* s) { NumEdit1Exit(s); };
    edit.onKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(s, key, shift);
    };
    // On the page area the page keys turn pages as they do in the page-number
    // edit, instead of only scrolling.
    ControlEvents::of(ppViewer1).onKeyDown = [this](QObject* s, int& key,
                                                    Qt::KeyboardModifiers shift) {
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            NumEdit1KeyDown(s, key, shift);
            key = 0; // the scroll area would scroll a second time
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return on the page area activates the selected figure, and the key is swallowed only
            // when a figure was actually activated.
            if (ppViewer1->activateSelectedFigure())
                key = 0;
            break;
        default:
            break;
        }
    };
    // Each zoom change runs through the application's guard, with the combo as the sender.
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        karve::ui::ModuleApplication::instance().guard(
            AdrockComboBox1, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    });
    connect(ppViewer1, &karve::PageViewer::pageChanged, this,
            [this] { ppViewer1PageChange(ppViewer1); });
    connect(ppViewer1, &karve::PageViewer::statusChanged, this,
            [this] { ppViewer1StatusChange(ppViewer1); });
    // Activation of a figure in the viewer is forwarded to figureActivated.
    connect(ppViewer1, &karve::PageViewer::figureActivated, this, &TF_Preview::figureActivated);
}

void TF_Preview::Execute(karve::Report* report) {
    // The report is set before the window is shown, so the generation that FormShow forces has a
    // report to work on. The window opens maximised, and Execute returns when ModalRunner::run
    // returns.
    ppViewer1->setReport(report);
    B_Planilha->setVisible(static_cast<bool>(exportarPlanilha));
    setWindowState(windowState() | Qt::WindowMaximized);
    ModalRunner::run(this);
}

void TF_Preview::FormShow(QObject*) {
    // Reset on each showing, so a new showing generates the report again.
    Executed = false;
    {
        // The viewer already starts at page width; no change handler wanted here.
        const QSignalBlocker block(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    // Focusing the edit normally calls NumEdit1Enter, which sets Executed.
    NumEdit1->setFocus(Qt::TabFocusReason);
    // Without an active window no focus event comes; generate all the same.
    if (!Executed)
        NumEdit1Enter(NumEdit1);
}

void TF_Preview::SpeedButton3Click(QObject*) {
    ppViewer1->firstPage();
}
void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}
void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}
void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->lastPage();
}

// The first entry into the edit generates the report; every later entry returns at once.
void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    // Set first: a failing generation must not be retried on every focus change.
    Executed = true;
    try {
        ppViewer1->generate();
    } catch (...) {
        // A report that failed half-way is no report: the window goes, and
        // the failure is reported by whoever called.
        close();
        throw;
    }
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The edit's value passes through the module's floatToStr and strToInt to become the page
    // number handed to gotoPage.
    const QString text = karve::FormatSettings::floatToStr(NumEdit1->value());
    ppViewer1->gotoPage(static_cast<int>(karve::FormatSettings::strToInt(text)));
    // A number past the report's pages shows its last page; so does the edit.
    ppViewer1PageChange(ppViewer1);
}

void TF_Preview::NumEdit1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    // Figure keys come first; when one is handled, key is set to 0 so that nothing else acts on
    // it.
    if (figureKeyDown(key, shift)) {
        key = 0;
        return;
    }
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    // The snapshot is taken before any move, so PreviewKeyMap decides from the position where the
    // key was pressed. Example: PageDown at the maximum calls nextPage, and the vertical position
    // then goes to 0 on the new page.
    PreviewKeyMap::Scroll s;
    s.vertical = v->value();
    s.bottom = v->maximum();
    s.verticalStep = v->singleStep();
    s.horizontal = h->value();
    s.horizontalStep = h->singleStep();
    const PreviewKeyMap::Action a = PreviewKeyMap::decide(key, shift, s);
    // The typed page is visited before any page move, so Return goes to the number in the edit.
    if (a.gotoTypedPage)
        NumEdit1Exit(sender);
    switch (a.move) {
    case PreviewKeyMap::PageMove::None:
        break;
    case PreviewKeyMap::PageMove::First:
        ppViewer1->firstPage();
        break;
    case PreviewKeyMap::PageMove::Prior:
        ppViewer1->priorPage();
        break;
    case PreviewKeyMap::PageMove::Next:
        ppViewer1->nextPage();
        break;
    case PreviewKeyMap::PageMove::Last:
        ppViewer1->lastPage();
        break;
    }
    // maximum() is read only now, after the page move has taken place.
    if (a.verticalAfterMove == PreviewKeyMap::VerticalAfterMove::Top)
        v->setValue(0);
    else if (a.verticalAfterMove == PreviewKeyMap::VerticalAfterMove::Bottom)
        v->setValue(v->maximum());
    // An explicit scroll position is applied last; QScrollBar::setValue keeps it within the bar's
    // range.
    if (a.vertical)
        v->setValue(*a.vertical);
    if (a.horizontal)
        h->setValue(*a.horizontal);
}

bool TF_Preview::figureKeyDown(int key, Qt::KeyboardModifiers shift) {
    using Direction = karve::ReportPageFigures::Direction;
    // Figure keys apply only when the page has figures and no Ctrl, Shift or Alt is held; the
    // arrows then move the selection instead of scrolling. Returns true when the key was used.
    if (!ppViewer1->hasFigures() || (shift & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Left:
        ppViewer1->moveFigureSelection(Direction::Left);
        return true;
    case Qt::Key_Right:
        ppViewer1->moveFigureSelection(Direction::Right);
        return true;
    case Qt::Key_Up:
        ppViewer1->moveFigureSelection(Direction::Up);
        return true;
    case Qt::Key_Down:
        ppViewer1->moveFigureSelection(Direction::Down);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A page number typed in the edit still goes to that page first.
        if (static_cast<int>(NumEdit1->value()) != ppViewer1->absolutePageNo())
            return false;
        // Example: the edit holds 5 while page 3 is shown, so the check above returns false and
        // Return goes on to gotoTypedPage instead.
        return ppViewer1->activateSelectedFigure();
    default:
        return false;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString text = AdrockComboBox1->currentText();
    const QStringList entries = zoomEntries();
    // Text missing from the list gives -1 and changes nothing; the third entry and "100%" both set
    // 100 percent.
    const int match = static_cast<int>(entries.indexOf(text));
    switch (match) {
    case 0:
        ppViewer1->setZoomMode(karve::PageViewer::ZoomMode::PageWidth);
        break;
    case 1:
        ppViewer1->setZoomMode(karve::PageViewer::ZoomMode::WholePage);
        break;
    case 2:
        ppViewer1->setZoomPercentage(100);
        break;
    case 3:
        ppViewer1->setZoomPercentage(10);
        break;
    case 4:
        ppViewer1->setZoomPercentage(25);
        break;
    case 5:
        ppViewer1->setZoomPercentage(50);
        break;
    case 6:
        ppViewer1->setZoomPercentage(75);
        break;
    case 7:
        ppViewer1->setZoomPercentage(100);
        break;
    case 8:
        ppViewer1->setZoomPercentage(150);
        break;
    default:
        break;
    }
    // Focus goes back to the page-number edit, where the page keys are handled.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    // Keeps the edit in step with the viewer's page, including after a typed number past the last
    // page.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    // The status line shows the viewer's own status text on each statusChanged.
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}

void TF_Preview::B_PlanilhaClick(QObject*) {
    // Without an export callback nothing happens; Execute hides the button in that case.
    if (exportarPlanilha)
        exportarPlanilha();
}

void TF_Preview::B_SairClick(QObject*) {
    close();
}

void TF_Preview::Imprime1Click(QObject*) {
    ControlEvents::of(B_Imprime).click();
}

void TF_Preview::Irparapgina1Click(QObject*) {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*) {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Sair1Click(QObject*) {
    ControlEvents::of(B_Sair).click();
}

} // namespace karve::printing
