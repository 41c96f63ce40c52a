#pragma once

#include "link/LinkHost.h"
#include "platform/Win1250.h"

#include <QList>
#include <QStringList>
#include <functional>

// Stands in for the session: records the events the link tells and answers every
// message box at once (or runs a test's own code in its place).
class RecordingLinkHost : public LinkHost {
public:
    bool mainWindowShown = true;
    bool waitDialogShown = false;
    int connectWaits = 0; // begun and not ended
    QString address = QStringLiteral("127.0.0.1");
    QString password = QStringLiteral("demo");

    QStringList log;
    QStringList notices;
    QList<QByteArray> scripts;
    QList<QByteArray> configurations;
    int sheetsLoaded = 0;
    int failedConfigurations = 0;

    // Runs inside LoadSheet or a message box, as a sheet's modal window would.
    std::function<void()> whileLoadingSheet;
    std::function<void(const QString&)> whileNoticeOpen;

    QString addressText() const override { return address; }
    QString passwordText() const override { return password; }
    void linkEvent(const LinkEvent& event) override {
        using Kind = LinkEvent::Kind;
        switch (event.kind) {
        case Kind::AttemptBegins:
            mainWindowShown = false;
            waitDialogShown = true;
            ++connectWaits;
            break;
        case Kind::AttemptWaitOver:
            --connectWaits;
            break;
        case Kind::Connected:
            mainWindowShown = false;
            break;
        case Kind::WindowsBack:
            mainWindowShown = true;
            waitDialogShown = false;
            break;
        case Kind::MainWindowBack:
            mainWindowShown = true;
            break;
        case Kind::Logged:
            log.append(event.text);
            break;
        case Kind::Notice:
            notices.append(event.text);
            if (whileNoticeOpen)
                whileNoticeOpen(event.text);
            break;
        case Kind::SheetToldOfEnd:
            scripts.append("onDisconnect();");
            break;
        case Kind::ConfigurationReceived:
            configurations.append(event.bytes);
            ++sheetsLoaded;
            if (whileLoadingSheet)
                whileLoadingSheet();
            break;
        case Kind::ConfigurationFailed:
            ++failedConfigurations;
            event.endConnection();
            break;
        case Kind::AttemptFailed:
        case Kind::ConnectionEnding:
            break;
        }
    }

    int logged(const QString& text) const { return static_cast<int>(log.count(text)); }
};
