#pragma once

#include "app/run/StartOptions.h"
#include "app/session/SessionView.h"
#include "platform/widgets/Form.h"

#include <initializer_list>
#include <memory>

class ApplyWaitIndicator;
class SettingsEditor;
class DeviceSession;
class DiagnosticLog;
class TButton;
class TEdit;
class TLabel;
class TPanel;
class TfDebug;
class TfWaitDialog;

// The main window: the connection window the operator types the device's address
// and password into. It is the device session's view on the screen; the session
// holds the connection itself.
//
// The written names keep their spelling: the handlers (FormShow, FormClose,
// bConnectClick, bCloseClick, Button3Click, Action1Execute, CancelConnect), the
// controls (Button3, Panel1, bConnect, eAddress, …) and SetControlsEnabled. The rest
// are camelCase.
class TfMain : public TForm, public SessionView {
    Q_OBJECT
public:
    TfMain(const StartOptions& options, DiagnosticLog& log, DeviceSession& session);
    ~TfMain() override;

    // The windows created after the main window; the program hands them over at once.
    void attachWindows(TfDebug* debugWindow, TfWaitDialog* waitDialog);

    // Window events and handlers.
    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void FormClose(QObject* sender);
    Q_INVOKABLE void bConnectClick(QObject* sender);
    Q_INVOKABLE void bCloseClick(QObject* sender);
    Q_INVOKABLE void Button3Click(QObject* sender);
    // The diagnostics shortcut Ctrl+Alt+D.
    void Action1Execute();
    // The settings editor's shortcut Ctrl+Alt+E: the editor on the configuration in
    // hand (a connected device's, or a stored file's); without one the operator is told.
    void openSettingsEditor();
    // The settings editor, once it was opened; none before.
    SettingsEditor* settingsEditor() const { return editor_.get(); }
    // "Zrušit" of the wait dialog.
    void CancelConnect();
    // Sets the property Enabled of each control, in list order.
    static void SetControlsEnabled(std::initializer_list<QObject*> controls, bool value);

    // SessionView
    void showMainWindow() override;
    void hideMainWindow() override;
    void showWaitDialog() override;
    void closeWaitDialog() override;
    void setConnectionControlsEnabled(bool enabled) override;
    void setScreenCursor(int cursor) override;
    QString addressText() const override;
    QString passwordText() const override;
    void showDeviceDocument(const TXMLDocument& document) override;
    void showSheetDocument(const TXMLDocument& document) override;
    void changesMayHaveChanged() override;
    void focusAfterFailure(AttemptFailure failure) override;
    void applyWaitChanged(bool waiting) override;
    bool noSheetForDevice(const NoSheetReport& report) override;
    bool keepsConnectionWithoutSheet() const override { return false; }
    void draftKept(const QString& file, DraftOpensIn where) override;

    // The controls, named as in the layout.
    TButton* Button3() const { return button3_; }
    TButton* bConnect() const { return bConnect_; }
    TPanel* Panel1() const { return panel1_; }
    TLabel* lIPaddress() const { return lIPaddress_; }
    TLabel* lPassword() const { return lPassword_; }
    TEdit* eAddress() const { return eAddress_; }
    TEdit* ePassword() const { return ePassword_; }
    TButton* bClose() const { return bClose_; }

signals:
    // The main window was closed: the program ends.
    void mainWindowClosed();

private:
    void buildLayout(const StartOptions& options);
    // The diagnostics window's recording switch was clicked: on asks the operator for
    // the file and records from the next connection on; off stops the recording.
    void recordingSwitched(bool on);
    // "Uložit pro podporu…": asks for the file and writes it.
    void saveSupportFile();

    DiagnosticLog& log_;
    DeviceSession& session_;
    const bool debugSwitch_;
    TfDebug* fDebug_ = nullptr;
    TfWaitDialog* fWaitDialog_ = nullptr;
    // The application-wide cursor this window has set; 0: none.
    int shownCursor_ = 0;
    std::unique_ptr<ApplyWaitIndicator> applyWait_;
    std::unique_ptr<SettingsEditor> editor_;

    TButton* button3_ = nullptr;
    TButton* bConnect_ = nullptr;
    TPanel* panel1_ = nullptr;
    TEdit* eAddress_ = nullptr;
    TEdit* ePassword_ = nullptr;
    TLabel* lIPaddress_ = nullptr;
    TLabel* lPassword_ = nullptr;
    TButton* bClose_ = nullptr;
};
