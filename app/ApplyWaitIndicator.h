#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// While "Set" waits for the device's answer, a strip just below the sheet's
// window says so, with the address and the seconds passed, as the wait dialog does
// for a connection. It changes once a second while shown, follows the sheet's window
// when that moves, and costs nothing after.
class ApplyWaitIndicator : public QObject {
    Q_OBJECT
public:
    ApplyWaitIndicator();
    ~ApplyWaitIndicator() override;

    // Over the window the operator works in; none when no window is active.
    void start(const QString& address);
    void stop();
    // The strip shown now; null when none is.
    QLabel* strip() const { return strip_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    // Just below the window, or above it where the screen ends.
    void place();

    QString address_;
    QElapsedTimer since_;
    QTimer tick_;
    QPointer<QLabel> strip_;
    QPointer<QWidget> window_;
};
