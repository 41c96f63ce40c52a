#pragma once

#include "app/preview/SheetPreview.h"

#include <QWidget>

class QLabel;
class SecretSettings;
class QPlainTextEdit;

// The preview's own window, beside the sheet's: how the last build went, the
// linter's findings for the current text (LINE:COLUMN: error|warning: TEXT), and the
// change records "Set" would have sent at the last press of the sheet's save button.
// Ctrl+Alt+D, anywhere in the preview, opens the diagnostics window of the build.
// Closing this window ends the preview.
class FindingsPanel : public QWidget {
    Q_OBJECT
public:
    FindingsPanel(SheetPreview& preview, bool deviceGiven);

    QLabel* status() const { return status_; }
    QPlainTextEdit* findings() const { return findings_; }
    QPlainTextEdit* setRecords() const { return setRecords_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showBuild(const SheetPreview::Build& build);
    void showSetChanges(const std::vector<SettingChange>& changes, const SecretSettings& secrets);

    QLabel* status_;
    QPlainTextEdit* findings_;
    QPlainTextEdit* setRecords_;
};
