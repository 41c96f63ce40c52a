/*
 * Builds a small dialog in code: a bold message, a centred progress label and a cancel button
 * whose click is bound by name to Button1Click. While the form's widget is shown, a one-second
 * timer rewrites the progress label from the time since the last Show and the trimmed address
 * given to setAddress. Button1Click calls the cancel callback before it closes the dialog, and
 * eventFilter refuses spontaneous close requests.
 */
#include "app/TfWaitDialog.h"

#include "platform/EntryGuard.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

#include <QEvent>

TfWaitDialog::TfWaitDialog(std::function<void()> cancelConnect, TComponent* owner)
    : TForm(owner), cancelConnect_(std::move(cancelConnect)), label1_(new TLabel(this)),
      progress_(new TLabel(this)), button1_(new TButton(this)) {
    SetName("fWaitDialog");
    SetCaption("Konfidor");
    SetBorderStyle(Vcl::TFormBorderStyle::bsDialog);
    SetBorderIcons({});
    SetPosition(Vcl::TPosition::poScreenCenter);
    SetClientWidth(291);
    SetClientHeight(87);

    label1_->SetName("Label1");
    label1_->SetParent(this);
    label1_->Font()->SetStyle(Vcl::TFontStyle::fsBold);
    label1_->SetCaption(Win1250::fromWide(u"Aplikace se pokouší o navázání spojení!"));
    label1_->SetBounds(32, 16, 232, 13);

    progress_->SetName("lProgress");
    progress_->SetParent(this);
    progress_->SetAutoSize(false);
    progress_->SetAlignment(Vcl::TAlignment::taCenter);
    progress_->SetBounds(8, 30, 275, 13);
    // Started on Show and stopped on Hide in eventFilter, so a hidden dialog does no work.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this,
            [this] { EntryGuard::guardEntry([this] { showProgress(); }); });

    button1_->SetName("Button1");
    button1_->SetParent(this);
    button1_->SetCaption(Win1250::fromWide(u"Zrušit"));
    button1_->SetBounds(104, 48, 75, 25);
    button1_->SetTabOrder(0);
    // Esc leaves the dialog as "Zrušit" does.
    button1_->SetCancel(true);
    // The handler is found by its name, so Button1Click must keep that name.
    BindEvent(button1_, "OnClick", FindPublishedMethod(this, "Button1Click"));
    UseProgramFont();
}

void TfWaitDialog::showProgress() {
    // Whole seconds since the last Show, rounded down: 2999 ms shows 2 s, and 0 shows before the
    // first Show.
    const qint64 seconds = shownFor_.isValid() ? shownFor_.elapsed() / 1000 : 0;
    const QString address = address_.trimmed();
    progress_->SetCaption(Win1250::fromWide(
        address.isEmpty() ? QStringLiteral("Čekám %1 s").arg(seconds)
                          : QStringLiteral("Adresa %1, čekám %2 s").arg(address).arg(seconds)));
}

void TfWaitDialog::Button1Click(QObject*) {
    cancelConnect_();
    Close();
}

// A window manager may still offer to close a window without title-bar buttons
// (a keyboard shortcut, the task bar). The dialog stays: leaving it without "Zrušit"
// would leave the attempt running with no way to cancel it.
bool TfWaitDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only spontaneous closes are refused; the Close() that Button1Click calls is not spontaneous,
    // so it passes.
    if (watched == Widget() && event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    if (watched == Widget() && event->type() == QEvent::Show) {
        // Each showing counts again from zero, and the label is written at once rather than after
        // the first tick.
        shownFor_.start();
        showProgress();
        tick_.start();
    } else if (watched == Widget() && event->type() == QEvent::Hide) {
        tick_.stop();
    }
    return TForm::eventFilter(watched, event);
}
