#pragma once

#include "app/session/DraftOpensIn.h"
#include "link/LinkHost.h"

struct NoSheetReport;

#include <QString>

class TXMLDocument;

// What a device session needs of the screen: the connection window and the wait
// dialog, the cursor, the texts the operator typed, and the diagnostics window's views
// of the documents. The connection window is one view; a run without a screen has a
// view that shows nothing. Notices and questions go through the operator dialogs.
class SessionView {
public:
    virtual ~SessionView() = default;

    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
    // Shows the wait dialog, not modal.
    virtual void showWaitDialog() = 0;
    virtual void closeWaitDialog() = 0;
    // SetControlsEnabled with the connection controls, in this order: lIPaddress,
    // eAddress, lPassword, ePassword, bConnect, bClose.
    virtual void setConnectionControlsEnabled(bool enabled) = 0;
    // The application-wide cursor, as the toolkit numbers it (crHourGlass is -11); 0
    // gives the usual one back.
    virtual void setScreenCursor(int cursor) = 0;

    // The texts of eAddress and ePassword.
    virtual QString addressText() const = 0;
    virtual QString passwordText() const = 0;

    // The diagnostics window's trees and its "Změny" page; nothing where there is none.
    virtual void showDeviceDocument(const TXMLDocument&) {}
    virtual void showSheetDocument(const TXMLDocument&) {}
    virtual void changesMayHaveChanged() {}
    // The operator has been told why an attempt failed: what they type next has the
    // focus.
    virtual void focusAfterFailure(AttemptFailure) {}
    // "Set" waits for the device's answer; the sheet stays, busy.
    virtual void applyWaitChanged(bool /*waiting*/) {}
    // The one place that tells the operator no sheet matches the configuration that
    // came. True keeps the connection (the operator goes on in the settings editor, or
    // a run without a screen goes on); false lets the session end it.
    virtual bool noSheetForDevice(const NoSheetReport&) { return keepsConnectionWithoutSheet(); }
    // A connection whose configuration built no sheet (none matched, or it failed to
    // load) stays for a run that goes on without one; otherwise the session ends it,
    // so that nobody is left waiting on it.
    virtual bool keepsConnectionWithoutSheet() const { return true; }
    // The operator's unsent edits were kept as a draft in `file`, which loads back
    // where they were made.
    virtual void draftKept(const QString& /*file*/, DraftOpensIn /*where*/) {}
};
