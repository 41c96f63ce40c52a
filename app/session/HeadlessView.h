#pragma once

#include "app/session/SessionView.h"
#include "platform/Win1250.h"

// The view of a run without a screen (the check mode and the fleet options): the
// address and password come from the command line, and nothing is shown.
class HeadlessView : public SessionView {
public:
    // The texts as the connection window's fields would hold them: in the code page.
    HeadlessView(const QString& address, const QString& password)
        : address_(Win1250::toWide(Win1250::fromWide(address))),
          password_(Win1250::toWide(Win1250::fromWide(password))) {}

    void showMainWindow() override {}
    void hideMainWindow() override {}
    void showWaitDialog() override {}
    void closeWaitDialog() override {}
    void setConnectionControlsEnabled(bool) override {}
    void setScreenCursor(int) override {}
    QString addressText() const override { return address_; }
    QString passwordText() const override { return password_; }

private:
    QString address_;
    QString password_;
};
