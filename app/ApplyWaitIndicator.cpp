/*
 * Shows a plain-text, tooltip-style label pinned just under the active window, or just above it
 * near the screen's bottom edge, with a seconds counter since start(). start() creates the label,
 * filters the window's move and resize events so that place() follows it, and starts a one-second
 * timer whose ticks re-run update(). stop() undoes all three. Both start() and the destructor call
 * stop() first, so no more than one strip exists at a time.
 */
#include "app/ApplyWaitIndicator.h"

#include "platform/EntryGuard.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>

ApplyWaitIndicator::ApplyWaitIndicator() {
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this,
            [this] { EntryGuard::guardEntry([this] { update(); }); });
}

ApplyWaitIndicator::~ApplyWaitIndicator() {
    stop();
}

void ApplyWaitIndicator::start(const QString& address) {
    // Any earlier strip, filter and timer go first, so calling start() again replaces the shown
    // strip instead of leaving a second one behind.
    stop();
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return;
    address_ = address.trimmed();
    since_.start();
    // A window of its own, just below the sheet's (above it where the screen ends):
    // the strip covers none of the sheet's controls.
    strip_ = new QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint);
    strip_->setObjectName(QStringLiteral("ApplyWaitStrip"));
    // It shows the address as the operator typed it.
    strip_->setTextFormat(Qt::PlainText);
    strip_->setAlignment(Qt::AlignCenter);
    strip_->setAutoFillBackground(true);
    strip_->setFrameShape(QFrame::Panel);
    strip_->setFrameShadow(QFrame::Raised);
    QPalette palette = strip_->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::black);
    strip_->setPalette(palette);
    window_ = window;
    window->installEventFilter(this);
    place();
    update();
    strip_->show();
    strip_->raise();
    tick_.start();
}

void ApplyWaitIndicator::stop() {
    tick_.stop();
    if (window_)
        window_->removeEventFilter(this);
    window_ = nullptr;
    // strip_ is a QPointer, so a label already deleted by its parent window gives null here. The
    // pointer then reads null, which update() and place() test for.
    delete strip_.data();
}

void ApplyWaitIndicator::place() {
    if (!strip_ || !window_)
        return;
    const QRect frame = window_->frameGeometry();
    // Eight pixels of padding around one line of text: a font 16 px high gives a strip 24 px high.
    const int height = strip_->fontMetrics().height() + 8;
    QRect below(frame.left(), frame.bottom() + 1, frame.width(), height);
    if (const QScreen* screen = window_->screen();
        screen && below.bottom() > screen->availableGeometry().bottom())
        below.moveBottom(frame.top() - 1);
    strip_->setGeometry(below);
}

bool ApplyWaitIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        EntryGuard::guardEntry([this] { place(); });
    return QObject::eventFilter(watched, event);
}

void ApplyWaitIndicator::update() {
    if (!strip_)
        return;
    // Integer division truncates: 1999 ms elapsed shows as 1 s.
    strip_->setText(QStringLiteral("Čekám na potvrzení zařízení %1… %2 s")
                        .arg(address_)
                        .arg(since_.elapsed() / 1000));
}
