#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QLabel;

// The find bar of a log page: Ctrl+F on the page shows it with the field focused;
// Enter (or F3) finds the next match, Shift+Enter (Shift+F3) the previous one, both
// wrapping around; Esc hides it. The page's view shows the match selected.
// "Kopírovat vše" copies the page's whole text. Hidden, it takes no room.
class LogFindBar : public QWidget {
    Q_OBJECT
public:
    struct Page {
        // Moves to the next (or previous) match of the text, case ignored, and shows
        // it selected; false when the page holds none.
        std::function<bool(const QString& text, bool backward)> find;
        // The page's text as the operator reads it.
        std::function<QString()> text;
    };

    // Installs Ctrl+F and the copy action on `pageWidget` and its children.
    LogFindBar(QWidget* pageWidget, QWidget* view, Page page);

    QLineEdit* field() const { return field_; }
    QLabel* result() const { return result_; }

    void open();
    // One step of the search with the field's text.
    void findNext(bool backward);
    void copyAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* view_;
    Page page_;
    QLineEdit* field_;
    QLabel* result_;
};
