/*
 * A find bar for a log page: a text field, previous and next buttons, a result label, a copy-all
 * button and a close button in one row. It does no searching itself. The Page callbacks find the
 * text in the view and return the page's whole text, and the bar only shows "nenalezeno" when find
 * returns false. The page's Find shortcut opens the bar. Enter and Shift+Enter in the field
 * search, and Esc hides the bar and gives focus back to the view.
 */
#include "diagnostics/LogFindBar.h"

#include "platform/EntryGuard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// Makes a flat tool button that parent owns.
QToolButton* button(const QString& text, const QString& tip, QWidget* parent) {
    auto* made = new QToolButton(parent);
    made->setText(text);
    made->setToolTip(tip);
    made->setAutoRaise(true);
    return made;
}

} // namespace

LogFindBar::LogFindBar(QWidget* pageWidget, QWidget* view, Page page)
    : QWidget(pageWidget), view_(view), page_(std::move(page)), field_(new QLineEdit(this)),
      result_(new QLabel(this)) {
    setObjectName(QStringLiteral("LogFindBar"));
    field_->setObjectName(QStringLiteral("LogFindText"));
    field_->setPlaceholderText(QStringLiteral("Hledat"));
    field_->setClearButtonEnabled(true);
    // The line edit's own clear button is found among its QToolButton children so that it can get
    // a Czech accessible name.
    for (QToolButton* clear : field_->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Vymazat"));
    // The filter takes Enter and Esc in the field before the line edit does.
    field_->installEventFilter(this);
    field_->setAccessibleName(QStringLiteral("Hledat"));
    auto* previous = button(QStringLiteral("▲"), QStringLiteral("Předchozí (Shift+Enter)"), this);
    previous->setAccessibleName(QStringLiteral("Předchozí"));
    auto* next = button(QStringLiteral("▼"), QStringLiteral("Další (Enter)"), this);
    next->setAccessibleName(QStringLiteral("Další"));
    auto* copy = button(QStringLiteral("Kopírovat vše"),
                        QStringLiteral("Zkopíruje celý text stránky do schránky."), this);
    auto* close = button(QStringLiteral("✕"), QStringLiteral("Zavřít (Esc)"), this);
    close->setAccessibleName(QStringLiteral("Zavřít hledání"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(result_);
    layout->addWidget(copy);
    layout->addWidget(close);
    // Each button and shortcut handler runs inside EntryGuard::guardEntry.
    const auto guarded = [](auto body) {
        return [body] {
            EntryGuard::guardEntry(body);
        };
    };
    connect(previous, &QToolButton::clicked, this, guarded([this] { findNext(true); }));
    connect(next, &QToolButton::clicked, this, guarded([this] { findNext(false); }));
    connect(copy, &QToolButton::clicked, this, guarded([this] { copyAll(); }));
    connect(close, &QToolButton::clicked, this, guarded([this] {
                hide();
                view_->setFocus();
            }));
    // Editing the text clears the old result, so "nenalezeno" never stands beside text it was not
    // found for.
    connect(field_, &QLineEdit::textChanged, this, [this] { result_->clear(); });

    // Being on the page widget with WidgetWithChildrenShortcut, the shortcut fires only while
    // focus is inside this page.
    auto* find = new QShortcut(QKeySequence::Find, pageWidget, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, guarded([this] { open(); }));
    // FindNext searches forward and FindPrevious backward. They work while the bar is hidden too,
    // using the field's last text.
    for (const auto& [keys, backward] :
         {std::pair{QKeySequence(QKeySequence::FindNext), false},
          std::pair{QKeySequence(QKeySequence::FindPrevious), true}}) {
        auto* again =
            new QShortcut(keys, pageWidget, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        // A copy: clang 14 cannot capture a structured binding.
        const bool findBackward = backward;
        connect(again, &QShortcut::activated, this,
                guarded([this, findBackward] { findNext(findBackward); }));
    }
    // The view owns the copy action, so it appears in the view's context menu.
    auto* copyAction = new QAction(QStringLiteral("Kopírovat vše"), view);
    connect(copyAction, &QAction::triggered, this, guarded([this] { copyAll(); }));
    view->addAction(copyAction);
    // A text view adds the page's actions to its own menu (Copy, Select All).
    if (!view->inherits("QPlainTextEdit"))
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The bar stays hidden until open.
    hide();
}

void LogFindBar::open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets new typing replace it.
    field_->selectAll();
}

void LogFindBar::findNext(bool backward) {
    const QString text = field_->text();
    // With an empty field nothing is searched, and the label keeps what it showed.
    if (text.isEmpty())
        return;
    result_->setText(page_.find(text, backward) ? QString() : QStringLiteral("nenalezeno"));
}

void LogFindBar::copyAll() {
    QApplication::clipboard()->setText(page_.text());
}

bool LogFindBar::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the field are handled here.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift searches backward. Returning true keeps the key from the line edit.
            EntryGuard::guardEntry([&] { findNext(key->modifiers().testFlag(Qt::ShiftModifier)); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            view_->setFocus();
            return true;
        }
    }
    // All other events go on as usual.
    return QWidget::eventFilter(watched, event);
}
