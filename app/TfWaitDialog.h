#pragma once

#include "platform/widgets/Form.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class TButton;
class TLabel;

// The wait dialog shown, not modal, while a connection is being made. It has no
// title-bar buttons: the operator leaves it only through "Zrušit". Below its
// message it shows the address it connects to and the seconds passed, updated
// once a second while it is shown, and not at all while it is hidden.
//
// The written names keep their spelling (Label1, Button1, Button1Click); the rest
// are camelCase.
class TfWaitDialog : public TForm {
    Q_OBJECT
public:
    // `cancelConnect` is the main window's CancelConnect.
    explicit TfWaitDialog(std::function<void()> cancelConnect, TComponent* owner = nullptr);

    TLabel* Label1() const { return label1_; }
    TLabel* lProgress() const { return progress_; }

    // The address the next showing waits for.
    void setAddress(const QString& address) { address_ = address; }
    TButton* Button1() const { return button1_; }

    // "Zrušit": cancels the attempt, then closes (hides) the dialog.
    Q_INVOKABLE void Button1Click(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProgress();

    std::function<void()> cancelConnect_;
    QString address_;
    QElapsedTimer shownFor_;
    QTimer tick_;
    TLabel* label1_;
    TLabel* progress_;
    TButton* button1_;
};
