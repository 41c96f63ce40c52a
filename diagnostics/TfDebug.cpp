#include "diagnostics/TfDebug.h"

#include "diagnostics/ChangesPage.h"
#include "diagnostics/CommunicationLogView.h"
#include "diagnostics/EventLogDelegate.h"
#include "diagnostics/EventLogModel.h"
#include "diagnostics/LogFindBar.h"
#include "diagnostics/WindowPlacement.h"
#include "diagnostics/XmlDocumentTree.h"
#include "diagnostics/XmlTreeItems.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/EntryGuard.h"
#include "platform/Win1250.h"
#include "platform/widgets/ApplicationStyle.h"
#include "platform/widgets/PlainText.h"
#include "platform/xml/TXMLDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

constexpr int kScriptFunctionRowHeight = 13;
constexpr int kCommunicationTab = 2;

// The window's pixel layout is made for the sheet font; with a larger program font
// every measure grows by the same factor.
int px(int pixels) {
    return qRound(pixels * ProgramFontScale());
}

QRect px(const QRect& rect) {
    return {px(rect.x()), px(rect.y()), px(rect.width()), px(rect.height())};
}

QSize px(const QSize& size) {
    return {px(size.width()), px(size.height())};
}

// Where the buttons of `window` lie on the screen.
QList<QRect> buttonsOf(const QWidget& window) {
    QList<QRect> buttons;
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible())
            buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    return buttons;
}

// Empties a tree without letting a deep document recurse in item destructors.
void clearTree(QTreeWidget* tree) {
    for (QTreeWidgetItem* item : tree->invisibleRootItem()->takeChildren())
        XmlTreeItems::release(std::unique_ptr<QTreeWidgetItem>(item));
}

void replaceTree(QTreeWidget* tree, std::unique_ptr<QTreeWidgetItem> documentTree) {
    clearTree(tree);
    if (!documentTree)
        return;
    QTreeWidgetItem* top = documentTree.release();
    tree->addTopLevelItem(top);
    top->setExpanded(true);
}

// Narrower tab padding than the style's own, so that all six tabs fit the
// window's width without scroll buttons.
class CompactTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace)
            return px(9);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TfDebug::TfDebug(const DiagnosticLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      log_(log) {
    setObjectName(QStringLiteral("fDebug"));
    setWindowTitle(QStringLiteral("Debug"));
    setFixedSize(px(WrittenSize));
    move(WrittenPosition);
    // The window's content scrolls where a small screen or a large scale factor leaves
    // less room than the written size; otherwise it fills the window as it always did.
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setGeometry(rect());
    auto* content = new QWidget;
    content->setFixedSize(px(WrittenSize));
    scroller_->setWidget(content);
    // Closing the diagnostics window hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    pageControl_ = new QTabWidget(content);
    auto* tabStyle = new CompactTabStyle(QStyleFactory::create(style()->name()));
    tabStyle->setParent(pageControl_);
    pageControl_->tabBar()->setStyle(tabStyle);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    pageControl_->setGeometry(px(QRect(8, 8, 393, 505)));
    pageControl_->addTab(buildLogTab(), QStringLiteral("Log"));
    pageControl_->addTab(buildScriptFunctionsTab(), QStringLiteral("ScriptFunctions"));
    pageControl_->addTab(buildCommunicationTab(), QStringLiteral("Communication"));
    pageControl_->addTab(buildXmlTab(vstDeviceXml_), QStringLiteral("Device XML"));
    pageControl_->addTab(buildXmlTab(vstSheetXml_), QStringLiteral("Sheet XML"));
    changesPage_ = new ChangesPage;
    pageControl_->addTab(changesPage_, QStringLiteral("Změny"));
    vstDeviceXml_->setObjectName(QStringLiteral("VSTDeviceXML"));
    vstSheetXml_->setObjectName(QStringLiteral("VSTSheetXML"));
    pendingDevice_.tree = vstDeviceXml_;
    pendingSheet_.tree = vstSheetXml_;
    vstDeviceXml_->installEventFilter(this);
    vstSheetXml_->installEventFilter(this);
    pageControl_->setCurrentIndex(kCommunicationTab);
    // Each page hands the keyboard to its main view, so that the page's keys (Ctrl+F,
    // the arrows) work as soon as it is shown, also after Ctrl+Tab.
    const QList<QWidget*> views{logListBox_,  lbScriptFunctions_, reCommunication_,
                                vstDeviceXml_, vstSheetXml_,       changesPage_->table()};
    for (int page = 0; page < pageControl_->count(); ++page)
        pageControl_->widget(page)->setFocusProxy(views.value(page));
    connect(pageControl_, &QTabWidget::currentChanged, this, [this] {
        if (isActiveWindow())
            focusCurrentPage();
    });

    connect(&log, &DiagnosticLog::scriptFunctionsGrew, this,
            [this] { EntryGuard::guardEntry([this] { addPendingScriptFunctions(); }); });
    addPendingScriptFunctions();
}

TfDebug::~TfDebug() {
    clearTree(vstDeviceXml_);
    clearTree(vstSheetXml_);
}

QWidget* TfDebug::buildLogTab() {
    auto* tab = new QWidget;
    auto* panel = new QWidget(tab);
    panel->setGeometry(px(QRect(0, 0, 385, 449)));

    logModel_ = new EventLogModel(log_, this);
    logListBox_ = new QListView;
    logListBox_->setObjectName(QStringLiteral("LogListBox"));
    logListBox_->setAccessibleName(QStringLiteral("Log"));
    logListBox_->setModel(logModel_);
    logListBox_->setItemDelegate(new EventLogDelegate(logListBox_));
    logListBox_->setUniformItemSizes(true);
    logListBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    logListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the current entry shows it again, e.g. after the memo was edited.
    const auto click = [this] {
        EntryGuard::guardEntry([this] { LogListBoxClick(); });
    };
    connect(logListBox_->selectionModel(), &QItemSelectionModel::currentChanged, this, click);
    connect(logListBox_, &QListView::clicked, this, click);

    memo1_ = new QPlainTextEdit;
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setAccessibleName(QStringLiteral("Text záznamu"));

    logSplitter_ = new QSplitter(Qt::Vertical);
    logSplitter_->setObjectName(QStringLiteral("Splitter1"));
    logSplitter_->setHandleWidth(3);
    logSplitter_->setChildrenCollapsible(false);
    logSplitter_->addWidget(logListBox_);
    logSplitter_->addWidget(memo1_);
    // The list takes what the memo leaves; the memo keeps its height when the panel changes.
    logSplitter_->setStretchFactor(0, 1);
    logSplitter_->setStretchFactor(1, 0);
    logSplitter_->setSizes({px(397), px(49)});

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(logSplitter_);
    logFind_ = new LogFindBar(
        tab, logListBox_,
        {[this](const QString& text, bool backward) { return findInLog(text, backward); },
         [this] {
             return logText();
         }});
    layout->addWidget(logFind_);

    cbRecord_ = new QCheckBox(QStringLiteral("Zaznamenávat komunikaci"), tab);
    cbRecord_->setObjectName(QStringLiteral("cbRecord"));
    cbRecord_->setToolTip(QStringLiteral(
        "Od příštího připojení zapisuje do zvoleného souboru vše, co se zařízením přijde "
        "a odejde, pro podporu (heslo se nezapisuje)."));
    cbRecord_->setGeometry(px(QRect(4, 453, 165, 20)));
    lRecordFile_ = new QLabel(tab);
    lRecordFile_->setObjectName(QStringLiteral("lRecordFile"));
    lRecordFile_->setTextFormat(Qt::PlainText);
    lRecordFile_->setGeometry(px(QRect(170, 453, 80, 20)));
    bSupport_ = new QPushButton(QStringLiteral("Uložit pro podporu…"), tab);
    bSupport_->setObjectName(QStringLiteral("bSupport"));
    bSupport_->setToolTip(QStringLiteral(
        "Uloží jeden soubor pro podporu: verzi, oba logy, konfiguraci ze zařízení, odeslané "
        "dokumenty, list a změny (bez hesla)."));
    bSupport_->setGeometry(px(QRect(253, 451, 128, 24)));
    return tab;
}

void TfDebug::showRecordingFile(const QString& file) {
    cbRecord_->setChecked(!file.isEmpty());
    const QString name = QFileInfo(file).fileName();
    lRecordFile_->setText(
        lRecordFile_->fontMetrics().elidedText(name, Qt::ElideMiddle, lRecordFile_->width()));
    PlainText::setToolTip(*lRecordFile_, file);
}

QWidget* TfDebug::buildScriptFunctionsTab() {
    auto* tab = new QWidget;
    lbScriptFunctions_ = new QListWidget(tab);
    lbScriptFunctions_->setObjectName(QStringLiteral("lbScriptFunctions"));
    lbScriptFunctions_->setAccessibleName(QStringLiteral("Funkce"));
    lbScriptFunctions_->setGeometry(px(QRect(8, 8, 369, 129)));
    lbScriptFunctions_->setUniformItemSizes(true);
    connect(lbScriptFunctions_, &QListWidget::currentRowChanged, this,
            [this] { EntryGuard::guardEntry([this] { lbScriptFunctionsClick(); }); });

    mScriptFunctionsView_ = new QPlainTextEdit(tab);
    mScriptFunctionsView_->setObjectName(QStringLiteral("mScriptFunctionsView"));
    mScriptFunctionsView_->setAccessibleName(QStringLiteral("Tělo funkce"));
    mScriptFunctionsView_->setGeometry(px(QRect(8, 144, 369, 329)));
    return tab;
}

QWidget* TfDebug::buildCommunicationTab() {
    auto* tab = new QWidget;
    auto* area = new QWidget(tab);
    area->setGeometry(px(QRect(8, 8, 369, 457)));
    reCommunication_ = new CommunicationLogView(log_);
    reCommunication_->setObjectName(QStringLiteral("reCommunication"));
    reCommunication_->setAccessibleName(QStringLiteral("Komunikace"));
    communicationFind_ = new LogFindBar(
        tab, reCommunication_,
        {[this](const QString& text, bool backward) { return findInCommunication(text, backward); },
         [this] {
             reCommunication_->showPending();
             return reCommunication_->toPlainText();
         }});
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(reCommunication_);
    layout->addWidget(communicationFind_);
    return tab;
}

// From the entry after the current one (before it, backward), around the end.
bool TfDebug::findInLog(const QString& text, bool backward) {
    logModel_->publishPending();
    const int rows = logModel_->rowCount();
    if (rows == 0)
        return false;
    const int current = logListBox_->currentIndex().isValid() ? logListBox_->currentIndex().row()
                                                              : (backward ? rows : -1);
    for (int step = 1; step <= rows; ++step) {
        const int row = ((backward ? current - step : current + step) % rows + rows) % rows;
        const QModelIndex index = logModel_->index(row);
        const QByteArray shown =
            LogEntryFormat::entryLook(index.data(EventLogModel::StoredEntryRole).toByteArray())
                .shownText;
        if (Win1250::toWide(shown).contains(text, Qt::CaseInsensitive)) {
            logListBox_->setCurrentIndex(index);
            logListBox_->scrollTo(index);
            return true;
        }
    }
    return false;
}

QString TfDebug::logText() const {
    logModel_->publishPending();
    QString text;
    for (int row = 0; row < logModel_->rowCount(); ++row)
        text += logModel_->index(row).data(Qt::AccessibleTextRole).toString() + u'\n';
    return text;
}

bool TfDebug::findInCommunication(const QString& text, bool backward) {
    reCommunication_->showPending();
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (reCommunication_->find(text, flags))
        return true;
    QTextCursor around = reCommunication_->textCursor();
    around.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    reCommunication_->setTextCursor(around);
    return reCommunication_->find(text, flags);
}

QWidget* TfDebug::buildXmlTab(QTreeWidget*& tree) {
    auto* tab = new QWidget;
    tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    tree->setUniformRowHeights(true);
    tree->header()->setSectionsMovable(true);
    tree->header()->setStretchLastSection(true);
    tree->header()->resizeSection(0, px(200));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    return tab;
}

void TfDebug::showAndRaise() {
    catchUp();
    const bool appearing = !isVisible();
    if (appearing) {
        // The window the operator works in; the diagnostics window opens beside it.
        QWidget* active = QApplication::activeWindow();
        besideOf_ = active != this ? active : nullptr;
        placeOnScreen();
    }
    show();
    // Once framed, the frame may not fit where the window did: placed again when the
    // frame is known, at once or when a window manager has framed it (moveEvent).
    framePending_ = appearing;
    if (framePending_ && frameGeometry().size() != geometry().size()) {
        framePending_ = false;
        placeOnScreen();
    }
    raise();
    activateWindow();
    focusCurrentPage();
    // The log opens at its newest entry, where support starts reading.
    logListBox_->scrollToBottom();
}

void TfDebug::focusCurrentPage() {
    if (QWidget* page = pageControl_->currentWidget())
        page->setFocus(Qt::TabFocusReason);
}

// Esc closes (hides) the window; the find bars take their own Esc first.
void TfDebug::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfDebug::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (framePending_ && frameGeometry().size() != geometry().size()) {
        framePending_ = false;
        EntryGuard::guardEntry([this] { placeOnScreen(); });
    }
}

// Beside the window the operator works in (or where it covers the least of that
// window's buttons), or at the written place when there is none; in any case within
// the screen that shows the program. It keeps its whole size wherever the screen has
// room for it: narrower, its tabs and the pages' buttons would be cut off. Only a
// smaller screen (a large scale factor) makes it smaller, and its content scrolls.
void TfDebug::placeOnScreen() {
    const QWidget* shown = besideOf_;
    QScreen* screen = shown ? shown->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is known once a window manager has framed the window; until then
    // the two geometries are the same, and the program's window that is framed
    // already tells how large a frame will be.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty() && shown)
        frame = shown->frameGeometry().size() - shown->geometry().size();
    QRect framed(WrittenPosition, px(WrittenSize).boundedTo(available.size() - frame) + frame);
    // Shorter only to keep clear of the buttons of a window the screen cannot hold
    // beside it, and never by more than half.
    if (shown)
        framed = WindowPlacement::beside(shown->frameGeometry(), buttonsOf(*shown), framed.size(),
                                         framed.height() / 2, available);
    setFixedSize(framed.size() - frame);
    scroller_->setGeometry(rect());
    framed.moveLeft(std::clamp(framed.left(), available.left(),
                               std::max(available.left(), available.right() - framed.width() + 1)));
    framed.moveTop(std::clamp(framed.top(), available.top(),
                              std::max(available.top(), available.bottom() - framed.height() + 1)));
    move(framed.topLeft());
}

void TfDebug::catchUp() {
    logModel_->publishPending();
    reCommunication_->showPending();
    showPending(pendingDevice_);
    showPending(pendingSheet_);
}

void TfDebug::ShowDeviceXML(std::unique_ptr<QTreeWidgetItem> documentTree) {
    pendingDevice_.element = IXMLNode();
    replaceTree(vstDeviceXml_, std::move(documentTree));
}

void TfDebug::ShowSheetXML(std::unique_ptr<QTreeWidgetItem> documentTree) {
    pendingSheet_.element = IXMLNode();
    replaceTree(vstSheetXml_, std::move(documentTree));
}

void TfDebug::ShowDeviceXML(const TXMLDocument& document) {
    showLater(pendingDevice_, document);
}

void TfDebug::ShowSheetXML(const TXMLDocument& document) {
    showLater(pendingSheet_, document);
}

void TfDebug::showLater(PendingTree& pending, const TXMLDocument& document) {
    clearTree(pending.tree);
    pending.element = document.active() ? document.documentElement() : IXMLNode();
    if (pending.tree->isVisible())
        showPending(pending);
}

void TfDebug::showPending(PendingTree& pending) {
    if (pending.element.isNull())
        return;
    replaceTree(pending.tree, xmlElementTree(std::exchange(pending.element, IXMLNode())));
}

bool TfDebug::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        EntryGuard::guardEntry(
            [&] { showPending(watched == vstDeviceXml_ ? pendingDevice_ : pendingSheet_); });
    }
    return QWidget::eventFilter(watched, event);
}

void TfDebug::LogListBoxClick() {
    const QModelIndex current = logListBox_->currentIndex();
    if (!current.isValid())
        return;
    memo1_->setPlainText(current.data(Qt::DisplayRole).toString());
}

void TfDebug::lbScriptFunctionsClick() {
    mScriptFunctionsView_->clear();
    const int row = lbScriptFunctions_->currentRow();
    if (row < 0)
        return;
    mScriptFunctionsView_->setPlainText(Win1250::toWide(log_.scriptFunctionBody(row)));
}

void TfDebug::addPendingScriptFunctions() {
    for (qsizetype i = lbScriptFunctions_->count(); i < log_.scriptFunctionCount(); ++i) {
        auto* item = new QListWidgetItem(Win1250::toWide(log_.scriptFunctionName(i)));
        item->setSizeHint(
            QSize(0, std::max(kScriptFunctionRowHeight, lbScriptFunctions_->fontMetrics().height())));
        lbScriptFunctions_->addItem(item);
    }
}
