/*
 * Implements forms, which are windowed controls that act either as top-level windows or as
 * controls placed inside others. A form's program geometry includes a fixed nominal frame that
 * depends on its border style, while its Qt widget's geometry is the client area; BoundsRect and
 * SetBoundsRect convert between the two. Border style, icons and form style become Qt window
 * flags. Showing goes through UpdateShowing, which fits and positions the window first. ShowModal
 * runs a nested event loop with the other top-level windows disabled, and the loop ends through
 * EndModal on hide, close or destruction, while eventFilter turns the widget's events into the
 * form's events.
 */
#include "platform/widgets/Form.h"

#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/EventDispatch.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/ApplicationStyle.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/KeyRepeat.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <utility>

namespace {

// Visits the controls placed in a windowed control, depth first.
template <typename Visit> TControl* findPlaced(const TWinControl* container, Visit&& visit) {
    // Each control is tested before its children are searched, so a matching windowed control wins
    // over anything inside it; the first match in placement order is returned, or nullptr.
    for (TControl* control : container->Controls()) {
        if (visit(control))
            return control;
        if (auto* inner = qobject_cast<TWinControl*>(control)) {
            if (TControl* found = findPlaced(inner, visit))
                return found;
        }
    }
    return nullptr;
}

// Uses the widget's Qt state rather than the control's own flags, so a button inside a hidden or
// disabled parent counts as not pressable.
bool canPress(const TControl* control) {
    const QWidget* w = control->Widget();
    return w->isVisible() && w->isEnabled();
}

} // namespace

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner, new QWidget) {}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner, new QWidget) {
    // A sheet's pixel layout is made for the sheet font, whatever the system's.
    if (SheetWindowFont() != QApplication::font())
        Widget()->setFont(SheetWindowFont());
    // With this attribute off, closing only hides the window; the widget and the form stay alive
    // for another Show.
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    // Lets the Window colour that ApplyColor puts in the palette fill the form's background.
    Widget()->setAutoFillBackground(true);
    ApplyWindowFlags();
    ApplyColor();
    // These bounds include the nominal frame. A new form starts hidden until Show or ShowModal.
    SetBounds(0, 0, 320, 240);
    SetVisible(false);
}

namespace {

// Scales recursively, parents before their children, and rounds each value with qRound; at scale
// 1.25, Left 10 becomes 13 and Width 121 becomes 151.
void scaleControls(const TWinControl& parent, double scale) {
    for (TControl* control : parent.Controls()) {
        control->SetBounds(qRound(control->Left() * scale), qRound(control->Top() * scale),
                           qRound(control->Width() * scale), qRound(control->Height() * scale));
        if (const auto* inner = qobject_cast<const TWinControl*>(control))
            scaleControls(*inner, scale);
    }
}

} // namespace

void TCustomForm::UseProgramFont() {
    const double scale = ProgramFontScale();
    // The form is only ever enlarged; at a scale of 1.0 or below it keeps its designed layout.
    if (scale <= 1.0)
        return;
    // The client size is scaled along with the children, so 300 by 200 at 1.25 becomes 375 by 250.
    const QSize client(ClientWidth(), ClientHeight());
    scaleControls(*this, scale);
    SetClientWidth(qRound(client.width() * scale));
    SetClientHeight(qRound(client.height() * scale));
    // Then the font: auto-sized controls measure themselves with it where they now stand.
    // Controls with a font of their own (a bold caption) keep its style.
    const QFont program = ProgramFont();
    for (QWidget* widget : Widget()->findChildren<QWidget*>()) {
        // Only widgets with an explicitly set font are changed here; all the others inherit the
        // program font from the form widget at the last step.
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = program;
        font.setBold(widget->font().bold());
        font.setItalic(widget->font().italic());
        widget->setFont(font);
    }
    Widget()->setFont(program);
}

TCustomForm::~TCustomForm() {
    // Quits a running modal loop so that a pending ShowModal can return.
    EndModal();
}

void TCustomForm::Show() {
    EventDispatch::ProgramAction action;
    SetVisible(true);
    // Handlers fired while the form is shown may hide or free it, so the form is raised and
    // focused only if it is still showing.
    if (Visible() && !IsFreed()) {
        Widget()->raise();
        Widget()->activateWindow();
        if (focusFirstOnShow_)
            FocusFirstControl();
    }
    action.finish();
}

void TCustomForm::FocusFirstControl() {
    QWidget* window = Widget();
    // A page control's tabs are no control of the sheet: its first field is.
    const auto takes = [window](QWidget* w) {
        return w && w != window && window->isAncestorOf(w) && w->isVisibleTo(window) &&
               w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->inherits("QTabWidget") &&
               !w->inherits("QTabBar");
    };
    // The current focus widget is kept if it qualifies; otherwise the focus chain is walked once
    // around, back to the window.
    QWidget* target = window->focusWidget();
    if (!takes(target)) {
        target = nullptr;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (takes(w)) {
                target = w;
                break;
            }
        }
    }
    if (!target)
        return;
    // Tab as the reason makes an edit apply its AutoSelect, as TCustomEdit::eventFilter does on
    // tab entry.
    target->setFocus(Qt::TabFocusReason);
    // Drawn as after Tab also when the window manager activates the window later,
    // which hands the focus on without that reason.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
}

void TCustomForm::Hide() {
    EventDispatch::ProgramAction action;
    SetVisible(false);
    action.finish();
}

void TCustomForm::Close() {
    EventDispatch::ProgramAction action;
    Widget()->close();
    action.finish();
}

namespace {
TCustomForm::HeadlessModal& headlessModal() {
    // A single observer for the whole program, made on first use.
    static TCustomForm::HeadlessModal observer;
    return observer;
}
} // namespace

TCustomForm::HeadlessModal TCustomForm::setHeadlessModal(HeadlessModal observer) {
    // Returns the previous observer so that the caller can put it back.
    return std::exchange(headlessModal(), std::move(observer));
}

namespace {
constexpr const char* UsableDuringModalShows = "konfidorUsableDuringModalShows";
} // namespace

void TCustomForm::keepUsableDuringModalShows(QWidget* window) {
    // ShowModal leaves windows marked this way enabled.
    window->setProperty(UsableDuringModalShows, true);
}

int TCustomForm::ShowModal() {
    if (Visible() || IsModal())
        throw Error(QStringLiteral("Cannot make a visible window modal"));
    // With an observer set, no event loop runs: the observer gets the form, the form is shown and
    // the result is mrCancel.
    if (const HeadlessModal& observer = headlessModal()) {
        observer(*this);
        Show();
        return Vcl::mrCancel;
    }
    // The form stays alive until the modal show returns, even when an event in
    // it frees the form.
    EventDispatch::InUse inUse;
    QList<QPointer<QWidget>> disabled;
    // Only windows that were visible, enabled and unmarked are disabled and remembered, so exactly
    // those are re-enabled afterwards.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != Widget() && window->isVisible() && window->isEnabled() &&
            !window->property(UsableDuringModalShows).toBool()) {
            window->setEnabled(false);
            disabled.append(window);
        }
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = Vcl::mrNone;
    // Runs on a normal return and on an exception. Clearing modalLoop_ keeps EndModal from
    // touching a loop that has already finished, and the QPointers skip windows destroyed in the
    // meantime.
    const auto restore = qScopeGuard([&] {
        modalLoop_ = nullptr;
        for (const QPointer<QWidget>& window : disabled) {
            if (window)
                window->setEnabled(true);
        }
    });
    Show();
    // If a handler hid or freed the form during Show, the loop is skipped and the result falls
    // back to mrCancel.
    if (Visible() && !IsFreed()) {
        EventDispatch::OperatorLoop operatorLoop;
        loop.exec();
    }
    // A loop that ended without a result, such as a window-manager close or destruction, reports
    // mrCancel.
    if (modalResult_ == Vcl::mrNone)
        modalResult_ = Vcl::mrCancel;
    return modalResult_;
}

void TCustomForm::EndModal() {
    if (modalLoop_)
        modalLoop_->quit();
}

void TCustomForm::SetModalResult(int result) {
    modalResult_ = result;
    // Closing hides the window, and the Hide event calls EndModal, which ends the loop. mrNone is
    // stored without closing.
    if (result != Vcl::mrNone && IsModal())
        Widget()->close();
}

void TCustomForm::SetCaption(const QByteArray& caption) {
    caption_ = caption;
    Widget()->setWindowTitle(Win1250::toWide(caption));
}

void TCustomForm::SetClientWidth(int width) {
    const Frame f = NominalFrame();
    // For example, a side of 3 turns a client width of 300 into a Width of 306.
    SetWidth(width + 2 * f.side);
}

void TCustomForm::SetClientHeight(int height) {
    const Frame f = NominalFrame();
    SetHeight(height + f.top + f.bottom);
}

TCustomForm::Frame TCustomForm::NominalFrame() const {
    using Vcl::TFormBorderStyle;
    // Fixed pixel sizes that do not depend on the real decorations. A placed form has no frame, so
    // its bounds equal its widget's geometry.
    if (Parent())
        return {0, 0, 0};
    switch (borderStyle_) {
    case TFormBorderStyle::bsNone:
        return {0, 0, 0};
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsDialog:
        return {3, 22, 3};
    case TFormBorderStyle::bsToolWindow:
        return {3, 18, 3};
    case TFormBorderStyle::bsSizeToolWin:
        return {4, 19, 4};
    default:
        return {4, 23, 4};
    }
}

QRect TCustomForm::BoundsRect() const {
    const Frame f = NominalFrame();
    return Widget()->geometry().adjusted(-f.side, -f.top, f.side, f.bottom);
}

void TCustomForm::SetBoundsRect(const QRect& rect) {
    const Frame f = NominalFrame();
    QRect client = rect.adjusted(f.side, f.top, -f.side, -f.bottom);
    // A rectangle smaller than the frame would give a negative client size, so it is clamped to
    // zero.
    client.setSize(client.size().expandedTo(QSize(0, 0)));
    if (IsFixedSize())
        Widget()->setFixedSize(client.size());
    Widget()->setGeometry(client);
}

bool TCustomForm::IsFixedSize() const {
    using Vcl::TFormBorderStyle;
    return borderStyle_ == TFormBorderStyle::bsSingle ||
           borderStyle_ == TFormBorderStyle::bsDialog ||
           borderStyle_ == TFormBorderStyle::bsToolWindow;
}

void TCustomForm::SetBorderStyle(Vcl::TFormBorderStyle style) {
    // The bounds are read with the old frame and set again with the new one, so the outer
    // rectangle stays and only the client area changes. Clearing the minimum and maximum undoes an
    // earlier setFixedSize.
    const QRect bounds = BoundsRect();
    borderStyle_ = style;
    ApplyWindowFlags();
    if (!IsFixedSize()) {
        Widget()->setMinimumSize(0, 0);
        Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    SetBoundsRect(bounds);
}

void TCustomForm::SetBorderIcons(Vcl::TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(Vcl::TFormStyle style) {
    formStyle_ = style;
    ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
    using Vcl::TBorderIcon;
    using Vcl::TFormBorderStyle;
    // A placed form's widget is a child widget; setting window flags on it would turn it into a
    // separate window.
    if (Parent())
        return;
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == TFormBorderStyle::bsDialog)
        flags = Qt::Dialog;
    else if (borderStyle_ == TFormBorderStyle::bsToolWindow ||
             borderStyle_ == TFormBorderStyle::bsSizeToolWin)
        flags = Qt::Tool;
    if (borderStyle_ == TFormBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // With CustomizeWindowHint set, only the buttons added below appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.testFlag(TBorderIcon::biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Dialogs and tool windows never get minimise and maximise buttons.
        if (!flags.testFlag(Qt::Dialog)) {
            if (borderIcons_.testFlag(TBorderIcon::biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_.testFlag(TBorderIcon::biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
        }
        if (borderIcons_.testFlag(TBorderIcon::biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (formStyle_ == Vcl::TFormStyle::fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool shown = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    if (shown)
        Widget()->show(); // setWindowFlags hides the window
}

void TCustomForm::SetWindowState(Vcl::TWindowState state) {
    windowState_ = state;
    switch (state) {
    case Vcl::TWindowState::wsMinimized:
        Widget()->setWindowState(Qt::WindowMinimized);
        break;
    case Vcl::TWindowState::wsMaximized:
        Widget()->setWindowState(Qt::WindowMaximized);
        break;
    // wsNormal and any other state restore the normal window.
    default:
        Widget()->setWindowState(Qt::WindowNoState);
        break;
    }
}

void TCustomForm::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize)
        FitToChildren();
}

void TCustomForm::FitToChildren() {
    QRect used;
    for (TControl* control : Controls()) {
        // Hidden children take no space. The union spans every visible child's rectangle.
        if (control->Visible())
            used |= QRect(control->Left(), control->Top(), control->Width(), control->Height());
    }
    // With no visible children the rectangle is invalid and the size stays as it was.
    if (used.isValid()) {
        // The left margin is repeated on the right. Children from Left 8 to right edge 207 give a
        // client width of 207 + 1 + 8 = 216; a negative left adds no margin.
        SetClientWidth(used.right() + 1 + qMax(0, used.left()));
        SetClientHeight(used.bottom() + 1 + qMax(0, used.top()));
    }
}

TControl* TCustomForm::ActiveControl() const {
    QWidget* focus = Widget()->focusWidget();
    TControl* control = focus ? ControlOf(focus) : nullptr;
    // Focus on the form's own widget, outside any control, reports no active control.
    return control == this ? nullptr : control;
}

void TCustomForm::UpdateShowing() {
    // A placed form shows and hides like any child control.
    if (Parent()) {
        TScrollingWinControl::UpdateShowing();
        return;
    }
    const bool show = Visible() && !IsFreed();
    if (show == Widget()->isVisible())
        return;
    // Fitting and placing happen before show, so the window appears at its final size and place.
    if (show) {
        if (autoSize_)
            FitToChildren();
        PlaceOnShow();
        Widget()->show();
        wasShown_ = true;
    } else {
        Widget()->hide();
    }
}

void TCustomForm::PlaceOnShow() {
    using Vcl::TPosition;
    QRect area;
    // Both screen positions centre the form on the primary screen's available area. The form
    // centres on the active window when that is another window, and otherwise on the screen.
    if (position_ == TPosition::poScreenCenter || position_ == TPosition::poDesktopCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    } else if (position_ == TPosition::poMainFormCenter ||
               position_ == TPosition::poOwnerFormCenter) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != Widget())
            area = active->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    }
    // Other positions keep the designed bounds.
    if (!area.isValid())
        return;
    QRect bounds = BoundsRect();
    bounds.moveCenter(area.center());
    SetBoundsRect(bounds);
}

void TCustomForm::Freeing() {
    // OnDestroy is the form's last event; the form is still whole here.
    EventDispatch::fire(OnDestroy, this);
    // Ends a running ShowModal before the base class takes the form apart.
    EndModal();
    TScrollingWinControl::Freeing();
}

void TCustomForm::FireKey(QKeyEvent* key) {
    if (key->type() == QEvent::KeyPress) {
        Fire(OnKeyDown);
        // Only printable text fires OnKeyPress; an arrow key, whose text is empty, fires only
        // OnKeyDown.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            Fire(OnKeyPress);
    } else {
        Fire(OnKeyUp);
    }
}

bool TCustomForm::HandleDialogKey(QKeyEvent* key, TControl* focused) {
    TControl* button = nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes Return itself; otherwise the first visible, enabled default
        // button in depth-first order takes it.
        if (qobject_cast<TButton*>(focused))
            button = focused;
        else
            button = findPlaced(this, [](TControl* c) {
                auto* b = qobject_cast<TButton*>(c);
                return b && b->Default() && canPress(b);
            });
        break;
    case Qt::Key_Escape:
        button = findPlaced(this, [](TControl* c) {
            auto* b = qobject_cast<TButton*>(c);
            return b && b->Cancel() && canPress(b);
        });
        break;
    default:
        break;
    }
    if (!button)
        return false;
    // A held key presses its button once: the repeats are taken here, also from the
    // button itself (a default QPushButton would click on each).
    if (!KeyRepeat::isRepeat(*key))
        static_cast<TButton*>(button)->Click();
    // The key counts as handled even when it is a repeat, so it does not reach the focused widget.
    return true;
}

bool TCustomForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the form's own widget is handled here, and only while the form is alive.
    if (watched == Widget() && !Quiet() && !IsFreed()) {
        switch (event->type()) {
        case QEvent::Show:
            // Screen readers name each input after its label as the window comes up.
            Accessibility::nameInputsByLabels(Widget());
            Fire(OnShow);
            break;
        case QEvent::Hide:
            if (!Widget()->isVisible() && Visible() && !Parent())
                SetVisible(false); // the window manager or close hid it
            // Every hide ends a modal show, so Hide, Close and SetModalResult all make ShowModal
            // return.
            EndModal();
            Fire(OnHide);
            break;
        case QEvent::Resize:
            Fire(OnResize);
            break;
        case QEvent::WindowActivate:
            Fire(OnActivate);
            break;
        case QEvent::WindowDeactivate:
            Fire(OnDeactivate);
            break;
        case QEvent::Paint:
            Fire(OnPaint);
            break;
        case QEvent::Close:
            // Closing stays allowed and the close action stays hide: the bound
            // handlers only learn about it.
            Fire(OnCloseQuery);
            Fire(OnClose);
            // A close during a modal show without a result counts as mrCancel.
            if (IsModal() && modalResult_ == Vcl::mrNone)
                modalResult_ = Vcl::mrCancel;
            break;
        default:
            break;
        }
    }
    // Always passes the event on, so the mouse, key and focus handling of the base classes still
    // runs.
    return TScrollingWinControl::eventFilter(watched, event);
}
