/*
 * Fills the window that reports on one SheetPreview: a bold status line, a read-only pane of lint
 * findings and a read-only pane of the change records a press of "Set" would send. The constructor
 * connects the preview's built signal to showBuild and its setPressed signal to showSetChanges,
 * and runs every handler inside EntryGuard::guardEntry. Each new build empties the "Set" pane, so
 * it only ever shows presses made against the build on screen. closeEvent lets the base class
 * handle the event first and then emits closed.
 */
#include "app/preview/FindingsPanel.h"

#include "app/run/CheckRecords.h"
#include "app/session/DeviceSession.h"
#include "platform/EntryGuard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// The button and shortcut lambdas hold the preview by reference, so the preview must outlive this
// panel.
FindingsPanel::FindingsPanel(SheetPreview& preview, bool deviceGiven)
    : status_(new QLabel), findings_(new QPlainTextEdit), setRecords_(new QPlainTextEdit) {
    setObjectName(QStringLiteral("PreviewFindings"));
    setWindowTitle(
        QStringLiteral("Náhled listu: %1").arg(QFileInfo(preview.sheetFile()).fileName()));
    resize(520, 420);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    status_->setWordWrap(true);
    // Both panes are monospaced and read-only and wrap at the widget's width, so long finding
    // lines stay readable without a horizontal scroll bar.
    for (QPlainTextEdit* text : {findings_, setRecords_}) {
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    setRecords_->setPlaceholderText(
        QStringLiteral("Tlačítko listu, které spouští Set, zde ukáže, co by odeslal. Nic se "
                       "neodesílá ani neukládá."));
    auto* diagnostics = new QPushButton(QStringLiteral("Diagnostika (Ctrl+Alt+D)"));
    connect(diagnostics, &QPushButton::clicked, this,
            [&preview] { EntryGuard::guardEntry([&] { preview.showDiagnostics(); }); });
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+D")), this);
    // ApplicationShortcut makes Ctrl+Alt+D fire while any window of the application is active, the
    // sheet's own windows included, and not only when this panel has focus.
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [&preview] { EntryGuard::guardEntry([&] { preview.showDiagnostics(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    // Without a device file, an extra line warns that the values shown come from a configuration
    // made up from the sheet's bindings.
    if (!deviceGiven)
        layout->addWidget(new QLabel(QStringLiteral(
            "Bez --device: konfigurace je vymyšlená z vazeb listu, všechny hodnoty jsou "
            "prázdné.")));
    layout->addWidget(new QLabel(QStringLiteral("Nálezy kontroly listu:")));
    layout->addWidget(findings_, 2);
    layout->addWidget(new QLabel(QStringLiteral("Co by odeslal Set:")));
    layout->addWidget(setRecords_, 1);
    layout->addWidget(diagnostics, 0, Qt::AlignRight);

    connect(&preview, &SheetPreview::built, this, [this](const SheetPreview::Build& build) {
        EntryGuard::guardEntry([&] { showBuild(build); });
    });
    // setPressed is emitted from the review callback that buildFrom installs on the session, so a
    // session exists whenever this handler runs.
    connect(&preview, &SheetPreview::setPressed, this,
            [this, &preview](const std::vector<SettingChange>& changes) {
                EntryGuard::guardEntry(
                    [&] { showSetChanges(changes, preview.session()->secrets()); });
            });
}

// A stale attempt shows the warning in dark red; otherwise the counts are shown in black, e.g.
// build 3 with 12 widgets, 1 error and 2 warnings gives "Sestavení 3: 12 prvků, 1 chyb, 2
// varování.".
void FindingsPanel::showBuild(const SheetPreview::Build& build) {
    status_->setText(
        build.stale ? QStringLiteral("ZASTARALÉ: list nelze načíst, okna ukazují poslední dobré "
                                     "sestavení. Opravte chybu a uložte.")
                    : QStringLiteral("Sestavení %1: %2 prvků, %3 chyb, %4 varování.")
                          .arg(build.number)
                          .arg(build.widgets)
                          .arg(build.errors)
                          .arg(build.warnings));
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, build.stale ? QColor(176, 0, 0) : QColor(Qt::black));
    status_->setPalette(palette);
    QStringList lines;
    for (const LintFinding& finding : build.findings)
        lines.append(FindingText(finding));
    findings_->setPlainText(lines.isEmpty() ? QStringLiteral("(žádné)") : lines.join(u'\n'));
    // The records of an earlier press belonged to the previous build's session, so a new build
    // empties the pane and shows its placeholder again.
    setRecords_->clear();
}

// Each change becomes one line through CheckRecords::changeRecord, which is given the session's
// secrets along with the change.
void FindingsPanel::showSetChanges(const std::vector<SettingChange>& changes,
                                   const SecretSettings& secrets) {
    QStringList records;
    for (const SettingChange& change : changes)
        records.append(CheckRecords::changeRecord(change, secrets));
    // A press that found no change shows an explicit note rather than an empty pane, so it cannot
    // be mistaken for no press at all.
    setRecords_->setPlainText(records.isEmpty()
                                  ? QStringLiteral("(nic by se neodeslalo: žádná změna)")
                                  : records.join(u'\n'));
}

void FindingsPanel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Emitted after the base handler, which accepts the close by default.
    emit closed();
}
