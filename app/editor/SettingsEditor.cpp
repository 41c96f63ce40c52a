/*
 * Shows the session's received configuration as an editable tree: SettingsModel holds the rows, a
 * QSortFilterProxyModel filters them by the search field, and a QTreeView shows the proxy. An edit
 * in a cell goes through the model's callback to session_.editSetting. The edited signal then
 * leads to refreshValues, which takes the values back from the session and updates the counts and
 * buttons. reload must run before the rows mean anything, and open calls it first. Three flags
 * steer the controls: live_ (the rows came over a connection), ended_ (that connection has since
 * ended) and applying_ (save is running). savedNote_ replaces the counts in the status line until
 * the next edit or load.
 */
#include "app/editor/SettingsEditor.h"

#include "app/editor/SettingsModel.h"
#include "app/session/DeviceSession.h"
#include "platform/EntryGuard.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "platform/xml/IXMLNode.h"
#include "sheets/SettingCaptions.h"
#include "sheets/SettingChanges.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The triggers for a usable editor; updateEnabled swaps them for NoEditTriggers and back.
const QAbstractItemView::EditTriggers EditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;

} // namespace

SettingsEditor::SettingsEditor(DeviceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("fSettingsEditor"));
    setWindowTitle(QStringLiteral("Editor nastavení"));
    // Closing it only hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The model never writes a value itself: an Error thrown by editSetting becomes editRefused in
    // SettingsModel::setData.
    model_ = new SettingsModel(
        session_.secrets(),
        [this](const SettingRequest& request) { session_.editSetting(request); }, this);
    buildLayout();
    connect(model_, &SettingsModel::edited, this, [this] {
        // Clearing the note first lets showState, called from refreshValues, show the counts
        // again.
        savedNote_.clear();
        refreshValues();
    });
    // Told once the edit is over, so that the message does not stand in the middle of it.
    connect(model_, &SettingsModel::editRefused, this, [this](const QString& message) {
        // The message is captured by value because this lambda outlives the signal's argument; the
        // inner reference points at that copy.
        QTimer::singleShot(0, this, [message] {
            EntryGuard::guardEntry([&message] { OperatorDialogs::current().showError(message); });
        });
    });
    // A new configuration (a new login after "Uložit") shows at once.
    connect(&session_, &DeviceSession::sheetLoaded, this, [this] {
        EntryGuard::guardEntry([this] {
            if (isVisible())
                reload();
        });
    });
    connect(&session_, &DeviceSession::connectionEnded, this, [this] {
        // An editor whose rows came from a file ignores the end of a connection.
        if (live_) {
            ended_ = true;
            updateEnabled();
            showState();
        }
    });
}

SettingsEditor::~SettingsEditor() = default;

void SettingsEditor::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    device_ = new QLabel(this);
    device_->setObjectName(QStringLiteral("lDevice"));
    // The device's own words: never markup, a link or an image.
    device_->setTextFormat(Qt::PlainText);
    device_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(device_);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("&Hledat:"), this);
    filterField_ = new QLineEdit(this);
    filterField_->setObjectName(QStringLiteral("eFilter"));
    filterField_->setClearButtonEnabled(true);
    filterField_->setPlaceholderText(QStringLiteral("název, hodnota nebo popisek (Ctrl+F)"));
    filterLabel->setBuddy(filterField_);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filterField_, 1);
    layout->addLayout(filterRow);

    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(model_);
    // Column -1 matches every column's display text: name, value, original value and caption. A
    // secret therefore matches by its mask, not by its real value.
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // An element row stays while any of its settings matches.
    filter_->setRecursiveFilteringEnabled(true);
    // An element found by its name shows all its settings.
    filter_->setAutoAcceptChildRows(true);
    // A row the operator just edited stays where it is, whatever the filter says now.
    filter_->setDynamicSortFilter(false);

    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("tvSettings"));
    view_->setAccessibleName(QStringLiteral("Nastavení zařízení"));
    view_->setModel(filter_);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(EditTriggers);
    // Widths are multiples of the width of the letter n. For example, with a 7 px letter the
    // columns are 140, 154 and 119 px and the window is 700 px wide.
    const int letter = view_->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    view_->header()->resizeSection(SettingsModel::NameColumn, 20 * letter);
    view_->header()->resizeSection(SettingsModel::ValueColumn, 22 * letter);
    view_->header()->resizeSection(SettingsModel::DeviceColumn, 17 * letter);
    view_->header()->setStretchLastSection(true);
    layout->addWidget(view_, 1);
    // Typing on a row edits its value, whichever column was clicked.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Also moves the cursor when a row is clicked on its name or caption, so that the
                // edit triggers act on the value cell.
                if (current.isValid() && current.column() != SettingsModel::ValueColumn)
                    view_->setCurrentIndex(current.siblingAtColumn(SettingsModel::ValueColumn));
            });

    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lStatus"));
    status_->setWordWrap(true);
    buttons->addWidget(status_, 1);
    bSave_ = new QPushButton(QStringLiteral("&Uložit"), this);
    bSave_->setObjectName(QStringLiteral("bSave"));
    bClose_ = new QPushButton(QStringLiteral("&Zavřít"), this);
    bClose_->setObjectName(QStringLiteral("bClose"));
    bLoad_ = new QPushButton(QStringLiteral("&Načíst ze souboru…"), this);
    bLoad_->setObjectName(QStringLiteral("bLoad"));
    bLoad_->setToolTip(QStringLiteral("Vloží hodnoty uložené konfigurace (i konceptu) jako "
                                      "úpravy; odešle je až Uložit."));
    buttons->addWidget(bLoad_);
    buttons->addWidget(bSave_);
    buttons->addWidget(bClose_);
    layout->addLayout(buttons);

    connect(filterField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { EntryGuard::guardEntry([&] { filterBy(text); }); });
    // Enter in the search field goes to the first setting found.
    connect(filterField_, &QLineEdit::returnPressed, this, [this] {
        // The value cell of the first setting under the first element still shown; it is invalid
        // when the filter leaves nothing. The focus moves to the tree either way.
        const QModelIndex first =
            filter_->index(0, SettingsModel::ValueColumn, filter_->index(0, 0));
        view_->setFocus(Qt::ShortcutFocusReason);
        if (first.isValid())
            view_->setCurrentIndex(first);
    });
    connect(bSave_, &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { save(); }); });
    // The window only hides, because WA_QuitOnClose is off; closeEvent may still end the
    // connection.
    connect(bClose_, &QPushButton::clicked, this, &QWidget::close);
    connect(bLoad_, &QPushButton::clicked, this, [this] {
        EntryGuard::guardEntry([this] {
            const QString file = OperatorDialogs::current().chooseFileToRead(
                QStringLiteral("Načíst ze souboru"), session_.historyFolder(),
                QStringLiteral("Konfigurace (*.xml *.xm);;Všechny soubory (*)"));
            // An empty name means the chooser was cancelled.
            if (!file.isEmpty())
                loadEditsFrom(file);
        });
    });
    // Before any view of the window takes the key as typing.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        filterField_->setFocus(Qt::ShortcutFocusReason);
        filterField_->selectAll();
    });
    // Room for the three columns and a caption beside them.
    resize(100 * letter, 32 * view_->fontMetrics().height());
}

// reload comes first: it throws when nothing is received, and then the window is never shown.
void SettingsEditor::open() {
    reload();
    show();
    raise();
    activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
}

// Resets the model, so any open cell editor, the selection and the expansion are lost. The filter
// is applied again and the first setting is selected.
void SettingsEditor::reload() {
    const IXMLNode received = session_.receivedConfiguration();
    if (received.isNull())
        throw Error(QStringLiteral("Zatím není načtena žádná konfigurace zařízení."));
    // The settings --info lists, as the device sent them.
    model_->setSettings(CompareSettings(IXMLNode(), received));
    const ConfigurationIdentity device = IdentityOf(received);
    // Captions are used only when CaptionsForDevice finds some. borrowedFrom is empty when the
    // sheet's version equals the device's; otherwise it is the sheet's version, which the model
    // shows beside each caption.
    if (const auto captions = CaptionsForDevice(session_.sheetFiles(), device.type, device.version))
        model_->setCaptions(captions->captions,
                            captions->version == device.version ? QString() : captions->version);
    // live_ is fixed at reload time. ended_ is cleared, so a reload after a new connection makes
    // the rows editable again.
    live_ = session_.link().connected();
    ended_ = false;
    savedNote_.clear();
    setWindowTitle(QStringLiteral("Editor nastavení – %1 %2").arg(device.type, device.version));
    const QString where = live_
                              ? QStringLiteral("zařízení %1").arg(session_.addressText())
                              : QStringLiteral("soubor %1")
                                    .arg(QDir::toNativeSeparators(session_.xmlDevice().fileName()));
    device_->setText(QStringLiteral("Typ %1, verze %2%3; %4")
                         .arg(device.type, device.version,
                              device.serial.isEmpty()
                                  ? QString()
                                  : QStringLiteral(", výrobní číslo %1").arg(device.serial),
                              where));
    refreshValues();
    // setSettings reset the model, so the current search text must be applied again.
    filterBy(filterField_->text());
    const QModelIndex first = filter_->index(0, SettingsModel::ValueColumn, filter_->index(0, 0));
    if (first.isValid())
        view_->setCurrentIndex(first);
    updateEnabled();
}

// The values come from the session only while its device document is active; otherwise the model
// keeps the values it already had.
void SettingsEditor::refreshValues() {
    const IXMLNode received = session_.receivedConfiguration();
    if (!received.isNull() && session_.xmlDevice().active())
        model_->setCurrentValues(session_.sheets().settingStates(received));
    showState();
    updateEnabled();
}

// The status line follows a priority: an ended connection comes first, then the saved note, then
// the counts, for example "Nastavení: 120, změněno: 3."
void SettingsEditor::showState() {
    if (ended_) {
        status_->setText(QStringLiteral("Spojení se zařízením skončilo, úpravy už nelze odeslat."));
        return;
    }
    if (!savedNote_.isEmpty()) {
        status_->setText(savedNote_);
        return;
    }
    status_->setText(QStringLiteral("Nastavení: %1, změněno: %2.")
                         .arg(model_->settingCount())
                         .arg(model_->changedCount()));
}

void SettingsEditor::filterBy(const QString& text) {
    filter_->setFilterFixedString(text);
    // Found settings stand open under their elements.
    view_->expandAll();
}

// Save is also disabled when no setting differs, even in a usable editor.
void SettingsEditor::updateEnabled() {
    // The rows stay to be read and searched; nothing disabled takes the keyboard away.
    const bool usable = !ended_ && !applying_;
    view_->setEditTriggers(usable ? EditTriggers : QAbstractItemView::NoEditTriggers);
    bSave_->setEnabled(usable && model_->changedCount() > 0);
    bLoad_->setEnabled(usable);
}

// Returns quietly when there is nothing to send or sending is not allowed now, so a repeated click
// does nothing.
void SettingsEditor::save() {
    // What is being typed is taken as leaving the field takes it; the keyboard stays
    // with the rows.
    view_->setFocus(Qt::OtherFocusReason);
    if (ended_ || applying_ || model_->changedCount() == 0)
        return;
    const bool connected = session_.link().connected();
    // applyEditedSettings can run long enough for the editor to be destroyed; QPointer lets the
    // guard see that and touch nothing.
    const QPointer<SettingsEditor> alive(this);
    applying_ = true;
    updateEnabled();
    // The guard runs on return and on an exception alike, so applying_ never stays set while the
    // editor lives.
    const auto done = qScopeGuard([&] {
        if (!alive)
            return;
        applying_ = false;
        refreshValues();
    });
    session_.applyEditedSettings();
    // The note is set before the guard runs, so the guard's refreshValues already shows it. If
    // applyEditedSettings throws, no note is set.
    if (!connected)
        savedNote_ = QStringLiteral("Bez spojení uloženo do souboru %1.")
                         .arg(QDir::toNativeSeparators(session_.saveFileName()));
}

void SettingsEditor::loadEditsFrom(const QString& file) {
    if (ended_ || applying_)
        return;
    // Runs even when the session refuses the file, so the rows show whatever was taken before the
    // failure.
    const auto refresh = qScopeGuard([this] {
        savedNote_.clear();
        refreshValues();
    });
    const QStringList notTaken = session_.loadEditsFrom(file, DraftOpensIn::SettingsEditor);
    // The notice lists the values that were not taken, one per line, under the file's name without
    // its folder.
    if (!notTaken.isEmpty())
        OperatorDialogs::current().showNotice(
            QStringLiteral("Ze souboru %1 editor nepřijal tyto hodnoty:\n\n%2")
                .arg(QFileInfo(file).fileName(), notTaken.join(u'\n')));
}

void SettingsEditor::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc closes the window; Esc with a modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsEditor::closeEvent(QCloseEvent* event) {
    // The base handler runs first, so the connection is closed only after the window has handled
    // the close.
    QWidget::closeEvent(event);
    // A connection no sheet matched stays open only for the editor: it ends with it, as
    // a sheet's connection ends with its window, and the connection window comes back.
    EntryGuard::guardEntry([this] {
        if (session_.connectedWithoutSheet())
            session_.closeConnection();
    });
}
