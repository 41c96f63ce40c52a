/*
 * Shows a table of settings, each with an earlier value (from the device or from a stored file),
 * its value now and its widget. The rows come from the Source's callbacks. refresh() passes rows
 * the stored file's name and whether the document changed since the last call. It then shows
 * either the table or an explanatory label in a stacked widget, and a status line. Changes are
 * reported through refreshLater() or refresh_.request(), which lead to refresh(). While the page
 * is visible, an application-wide event filter also requests a refresh on input in other windows.
 * Each handler runs inside EntryGuard::guardEntry.
 */
#include "diagnostics/ChangesPage.h"

#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/widgets/Contrast.h"
#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Matches the order of the header labels. rowItem loops from SettingColumn to WidgetColumn, so
// WidgetColumn must stay last.
enum Column { SettingColumn, BeforeColumn, NowColumn, WidgetColumn };

// Shown in place of an absent value, so a missing setting is told apart from an empty one.
const QString MissingValue = QStringLiteral("(chybí)");
const QString FileFilter =
    QStringLiteral("Konfigurace zařízení (*.xm *.xml);;Všechny soubory (*)");
const QColor ChangedBackground(255, 240, 190);

// A present value gets its text and a tool tip. An absent one gets MissingValue in italics and no
// tool tip.
void setValue(QTreeWidgetItem& item, int column, const std::optional<QString>& value) {
    item.setText(column, value.value_or(MissingValue));
    if (value) {
        // The column elides long values; the tool tip holds the whole text.
        item.setToolTip(column, PlainText::toolTip(*value));
        return;
    }
    // In italics, in the text colour: a grey would fade on a light or a dark page.
    QFont font = item.font(column);
    font.setItalic(true);
    item.setFont(column, font);
}

QTreeWidgetItem* rowItem(const ChangesPage::Row& state) {
    auto* item = new QTreeWidgetItem;
    item->setText(SettingColumn, state.setting);
    setValue(*item, BeforeColumn, state.before);
    setValue(*item, NowColumn, state.after);
    item->setText(WidgetColumn, state.widget);
    // A changed row is bold on the fixed background in all four columns.
    if (state.changed()) {
        for (int column = SettingColumn; column <= WidgetColumn; ++column) {
            QFont font = item->font(column);
            font.setBold(true);
            item->setFont(column, font);
            item->setBackground(column, ChangedBackground);
            // The background is fixed, so the text colour is too.
            item->setForeground(column, Contrast::textOn(ChangedBackground));
        }
    }
    return item;
}

// What may change a value in another window: the operator's keys, buttons and
// wheel, and a window coming up (a sheet's window, shown once it is built).
bool mayChangeValues(const QObject* watched, const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return true;
    case QEvent::Show:
        // Only a top-level window coming up counts: showing a child widget inside a window
        // requests no refresh.
        return static_cast<const QWidget*>(watched)->isWindow();
    default:
        return false;
    }
}

} // namespace

// refresh_ is handed refresh() as its callback, so a request made through it ends in refresh().
ChangesPage::ChangesPage(QWidget* parent) : QWidget(parent), refresh_(this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("ChangesPage"));

    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("ChangesTable"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setHeaderLabels({QStringLiteral("Nastavení"), QStringLiteral("Ze zařízení"),
                             QStringLiteral("Nyní"), QStringLiteral("Prvek")});
    table_->header()->resizeSection(SettingColumn, 100);
    table_->header()->resizeSection(BeforeColumn, 88);
    table_->header()->resizeSection(NowColumn, 88);
    // Long values are elided; the widget's name takes what is left.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    emptyText_ = new QLabel;
    emptyText_->setObjectName(QStringLiteral("ChangesEmptyText"));
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyText_->setMargin(16);

    views_ = new QStackedWidget;
    views_->addWidget(table_);
    views_->addWidget(emptyText_);

    onlyChanges_ = new QCheckBox(QStringLiteral("Jen změny"));
    onlyChanges_->setChecked(true);
    // Toggling only re-filters, so it refreshes at once instead of waiting for a request.
    connect(onlyChanges_, &QCheckBox::toggled, this,
            [this] { EntryGuard::guardEntry([this] { refresh(); }); });
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("ChangesStatus"));
    // It names files, which may be named anything.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);

    auto* save = new QPushButton(QStringLiteral("Uložit konfiguraci…"));
    save->setToolTip(QStringLiteral("Uloží konfiguraci s hodnotami, které by teď odeslal Set."));
    connect(save, &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { pickFileToSave(); }); });
    auto* compare = new QPushButton(QStringLiteral("Porovnat se souborem…"));
    connect(compare, &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { pickFileToCompare(); }); });
    compareWithDevice_ = new QPushButton(QStringLiteral("Se zařízením"));
    compareWithDevice_->setToolTip(
        QStringLiteral("Porovná znovu s konfigurací, kterou poslalo zařízení."));
    // Disabled until a file is compared. refresh() enables it whenever storedFile_ is set, and
    // clicking it compares with the empty name, which means the device again.
    compareWithDevice_->setEnabled(false);
    connect(compareWithDevice_, &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { compareWith(QString()); }); });

    auto* load = new QPushButton(QStringLiteral("Načíst ze souboru…"));
    load->setObjectName(QStringLiteral("ChangesLoad"));
    load->setToolTip(QStringLiteral("Vloží hodnoty uložené konfigurace (i konceptu) do listu "
                                    "jako úpravy; odešle je až Uložit."));
    connect(load, &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { pickFileToLoad(); }); });

    auto* options = new QHBoxLayout;
    options->addWidget(onlyChanges_);
    options->addWidget(status_, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(save, 0, 0);
    buttons->addWidget(load, 0, 1);
    buttons->addWidget(compare, 1, 0);
    buttons->addWidget(compareWithDevice_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(views_, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);
}

void ChangesPage::setSource(Source source) {
    source_ = std::move(source);
    refreshLater();
}

void ChangesPage::refreshLater() {
    // The flag stays set until refresh() hands it to rows, so a change made while the page is
    // hidden is still reported when it is shown.
    documentChanged_ = true;
    // A file's values loaded into an earlier document are no news about this one.
    loadedNote_.clear();
    // A hidden page only marks the change; showEvent refreshes it.
    if (isVisible())
        refresh_.request();
}

void ChangesPage::refresh() {
    refresh_.markDone();
    table_->headerItem()->setText(BeforeColumn, storedFile_.isEmpty()
                                                    ? QStringLiteral("Ze zařízení")
                                                    : QStringLiteral("V souboru"));
    compareWithDevice_->setEnabled(!storedFile_.isEmpty());
    std::vector<ChangesPage::Row> rows;
    try {
        if (source_.rows)
            rows = source_.rows(storedFile_, std::exchange(documentChanged_, false));
    } catch (const Error& e) {
        // On an error, the table is emptied and the message takes the place of the table, with no
        // status.
        table_->clear();
        emptyText_->setText(e.message());
        views_->setCurrentWidget(emptyText_);
        status_->clear();
        return;
    }
    showRows(rows);
}

void ChangesPage::showRows(const std::vector<Row>& rows) {
    const bool onlyChanges = onlyChanges_->isChecked();
    QList<QTreeWidgetItem*> items;
    qsizetype changed = 0;
    for (const Row& row : rows) {
        // Changes are counted over all rows, hidden or not: with 3 of 10 changed and the box
        // checked, 3 items are listed and the status reads 3 of 10.
        changed += row.changed() ? 1 : 0;
        if (!onlyChanges || row.changed())
            items.append(rowItem(row));
    }
    // The view keeps its place in the list across refreshes.
    const int scrolled = table_->verticalScrollBar()->value();
    table_->clear();
    table_->addTopLevelItems(items);
    table_->verticalScrollBar()->setValue(scrolled);

    const QString fileName = QFileInfo(storedFile_).fileName();
    // When rows is empty, changed is 0 too, so every case with no item listed shows the empty
    // text.
    if (!items.isEmpty()) {
        views_->setCurrentWidget(table_);
    } else if (changed == 0) {
        emptyText_->setText(storedFile_.isEmpty()
                                ? QStringLiteral("Žádné změny: všechny hodnoty jsou stejné jako "
                                                 "v konfiguraci ze zařízení.")
                                : QStringLiteral("Žádné rozdíly proti souboru %1.").arg(fileName));
        views_->setCurrentWidget(emptyText_);
    }
    // loadedNote_ stays in front of the status until compareWith or refreshLater clears it.
    status_->setText(
        loadedNote_ +
        (storedFile_.isEmpty()
             ? QStringLiteral("Změněno %1 z %2 nastavení.").arg(changed).arg(rows.size())
             : QStringLiteral("%1: jinak %2 z %3 nastavení.")
                   .arg(fileName)
                   .arg(changed)
                   .arg(rows.size())));
}

QWidget* ChangesPage::shownView() const {
    return views_->currentWidget();
}

void ChangesPage::saveConfiguration(const QString& file) {
    try {
        if (source_.save)
            source_.save(file);
        status_->setText(QStringLiteral("Konfigurace uložena do %1.").arg(file));
    } catch (const Error& e) {
        status_->setText(QStringLiteral("Konfiguraci nelze uložit: %1").arg(e.message()));
    }
}

// An empty name compares with the device's configuration. The stored document counts as changed,
// and the refresh runs at once.
void ChangesPage::compareWith(const QString& storedFile) {
    loadedNote_.clear();
    storedFile_ = storedFile;
    documentChanged_ = true;
    refresh();
}

void ChangesPage::loadEdits(const QString& file) {
    if (!source_.load)
        return;
    QStringList refused;
    try {
        // load returns the values the sheet refused. An Error leaves the note and the table as
        // they were.
        refused = source_.load(file);
    } catch (const Error& e) {
        status_->setText(QStringLiteral("Soubor nelze načíst: %1").arg(e.message()));
        return;
    }
    const QString fileName = QFileInfo(file).fileName();
    loadedNote_ = refused.isEmpty() ? QStringLiteral("Načteno ze souboru %1. ").arg(fileName)
                                    : QStringLiteral("Načteno ze souboru %1, %2 hodnot nepřijato. ")
                                          .arg(fileName)
                                          .arg(refused.size());
    documentChanged_ = true;
    // Refreshed before the notice, so the table already shows the loaded values while the dialog
    // is open.
    refresh();
    if (refused.isEmpty())
        return;
    OperatorDialogs::current().showNotice(
        QStringLiteral("Ze souboru %1 list nepřijal tyto hodnoty:\n\n%2")
            .arg(fileName, refused.join(u'\n')));
}

void ChangesPage::pickFileToLoad() {
    const QString file = OperatorDialogs::current().chooseFileToRead(
        QStringLiteral("Načíst konfiguraci do listu"),
        source_.loadFolder ? source_.loadFolder() : QString(), FileFilter);
    if (!file.isEmpty())
        loadEdits(file);
}

void ChangesPage::pickFileToSave() {
    const QString file = OperatorDialogs::current().chooseFileToWrite(
        QStringLiteral("Uložit konfiguraci"), QString(), FileFilter);
    if (!file.isEmpty())
        saveConfiguration(file);
}

void ChangesPage::pickFileToCompare() {
    const QString file = OperatorDialogs::current().chooseFileToRead(
        QStringLiteral("Porovnat s uloženou konfigurací"), QString(), FileFilter);
    if (!file.isEmpty())
        compareWith(file);
}

void ChangesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EntryGuard::guardEntry([this] {
        // Installed on show and removed on hide, so other windows' input requests refreshes only
        // while the page is visible.
        qApp->installEventFilter(this);
        // The document may have changed while the page was hidden.
        documentChanged_ = true;
        refresh();
    });
}

void ChangesPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
}

bool ChangesPage::eventFilter(QObject* watched, QEvent* event) {
    EntryGuard::guardEntry([&] {
        // Events from this page's own window are ignored: its checkbox and buttons already refresh
        // directly.
        if (watched->isWidgetType() && mayChangeValues(watched, event) &&
            static_cast<QWidget*>(watched)->window() != window())
            refresh_.request();
    });
    // The filter only watches, and hands every event on unchanged.
    return QWidget::eventFilter(watched, event);
}
