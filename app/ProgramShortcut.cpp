#include "app/ProgramShortcut.h"

#include "app/TfMain.h"
#include "platform/EntryGuard.h"

#include <QApplication>
#include <QKeyEvent>

ProgramShortcut::ProgramShortcut(TfMain& mainWindow, int key, std::function<void()> action)
    : mainWindow_(mainWindow), key_(key), action_(std::move(action)) {
    qApp->installEventFilter(this);
}

ProgramShortcut::~ProgramShortcut() {
    qApp->removeEventFilter(this);
}

// The key press Ctrl+Alt+KEY, with no other modifier.
bool ProgramShortcut::isShortcut(const QEvent* event) const {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key->key() == key_ && modifiers == (Qt::ControlModifier | Qt::AltModifier);
}

bool ProgramShortcut::eventFilter(QObject* watched, QEvent* event) {
    // A modal show disables the windows visible at that moment, so a hidden main window
    // stays enabled and the key works over a sheet shown modally.
    if (!isShortcut(event) || !mainWindow_.Widget()->isEnabled())
        return QObject::eventFilter(watched, event);
    // The key press reaches a window first and then its focused widget; taking it at
    // the first stop acts once.
    EntryGuard::guardEntry([this] { action_(); });
    return true;
}
