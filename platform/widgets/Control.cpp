/*
 * The base of every control. TControl pairs a component with a QWidget and tags the widget, so
 * ControlOf can find the control from any widget below it. An event filter catches the widget's
 * mouse, key and wheel events and, together with application-wide focus tracking, turns them into
 * the control's events through Fire. Bounds, colour, font, hint and visibility are stored on the
 * control and pushed to the widget. TWinControl adds a list of placed child controls, lays out the
 * aligned ones, moves anchored ones when its container resizes and chains their tab order.
 * Teardown goes quiet first, so no event reaches a control that is being destroyed or has been
 * freed.
 */
#include "platform/widgets/Control.h"

#include "platform/EntryGuard.h"
#include "platform/Win1250.h"
#include "platform/components/EventDispatch.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/ApplicationStyle.h"
#include "platform/widgets/Contrast.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/KeyRepeat.h"
#include "platform/widgets/PlainText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <array>
#include <optional>

namespace {

// Name of the widget property that holds the owning control; ControlOf reads it.
const char* const controlProperty = "konfidorControl";

// `palette` with `role` in `colour`. Setting a colour copies every brush of the
// palette; the widgets of a sheet mostly start from the same palette and ask
// for the same colour, so the last results are kept and shared.
// A colour given by its red, green, blue and alpha alone, which is all the key holds.
bool isPlainRgb(const QColor& colour) {
    // QColor equality also compares the colour spec and full precision, so only a colour that
    // survives a trip through its 8-bit rgba value passes; any other colour is neither looked up
    // nor stored, because the key could not tell it apart.
    return colour == QColor::fromRgba(colour.rgba());
}

QPalette withColour(const QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    struct Entry {
        qint64 from;
        QPalette::ColorRole role;
        QRgb rgba;
        QPalette result;
    };
    // Holds the four most recent results, overwritten in turn through next.
    static std::array<std::optional<Entry>, 4> recent;
    static std::size_t next = 0;
    for (const std::optional<Entry>& entry : recent) {
        // A hit needs the same palette, judged by its cacheKey, plus the same role and the same
        // rgba.
        if (entry && entry->from == palette.cacheKey() && entry->role == role &&
            entry->rgba == colour.rgba() && isPlainRgb(colour))
            return entry->result;
    }
    QPalette result = palette;
    result.setColor(role, colour);
    if (isPlainRgb(colour)) {
        recent[next] = Entry{palette.cacheKey(), role, colour.rgba(), result};
        next = (next + 1) % recent.size();
    }
    return result;
}

// The role of the text painted on a colour role.
QPalette::ColorRole TextRoleOf(QPalette::ColorRole background) {
    // Base maps to Text, Button to ButtonText, and any other role to WindowText.
    switch (background) {
    case QPalette::Base:
        return QPalette::Text;
    case QPalette::Button:
        return QPalette::ButtonText;
    default:
        return QPalette::WindowText;
    }
}

} // namespace

TControl::TControl(TComponent* owner) : TControl(owner, new QWidget) {}

TControl::TControl(TComponent* owner, QWidget* widget, int defaultColor)
    : TComponent(owner), widget_(widget), defaultColor_(defaultColor), color_(defaultColor) {
    // This static initializer runs once per process, when the first control is made; from then on,
    // focus changes are tracked for OnEnter and OnExit.
    static const bool focusTracked = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, &TControl::TrackFocus);
        Accessibility::install();
        return true;
    }();
    Q_UNUSED(focusTracked);
    // Lets ControlOf map this widget, or any widget inside it, back to the control.
    widget_->setProperty(controlProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // Keeps mouse events the widget does not handle from reaching its parent widget, so an
    // enclosing control does not report them a second time.
    widget_->setAttribute(Qt::WA_NoMousePropagation);
    widget_->setMouseTracking(true);
    widget_->installEventFilter(this);
}

template <typename Helper>
Helper* TControl::MadeOnFirstUse(Helper*& helper, void (TControl::*apply)()) const {
    if (!helper) {
        auto* self = const_cast<TControl*>(this);
        helper = new Helper(self);
        connect(helper, &Helper::changed, self, apply);
    }
    return helper;
}

TFont* TControl::Font() const {
    return MadeOnFirstUse(font_, &TControl::ApplyFont);
}

TSizeConstraints* TControl::Constraints() const {
    return MadeOnFirstUse(constraints_, &TControl::ApplyConstraints);
}

TControl::~TControl() {
    // Goes quiet before anything is destroyed, so signals and events raised during teardown fire
    // no handlers.
    BeginDestruction();
    DestroyOwnedComponents();
    if (parent_)
        parent_->RemoveControl(this);
    if (widget_) {
        // widget_ is a guarded pointer, so a widget already deleted elsewhere is skipped.
        widget_->hide();
        delete widget_.data();
    }
}

void TControl::BeginDestruction() {
    // Runs only once, although the destructors of both the windowed control and this class call
    // it.
    if (quiet_)
        return;
    quiet_ = true;
    if (!widget_)
        return;
    // Cuts every connection from the widget and its inner widgets to this control.
    for (QObject* inner : widget_->findChildren<QObject*>())
        QObject::disconnect(inner, nullptr, this, nullptr);
    QObject::disconnect(widget_, nullptr, this, nullptr);
}

TControl* TControl::ControlOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* control =
                qobject_cast<TControl*>(widget->property(controlProperty).value<QObject*>()))
            return (control->quiet_ || control->IsFreed()) ? nullptr : control;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_)
        parent_->InsertControl(this);
    else
        widget_->setParent(nullptr);
    UpdateShowing();
}

void TControl::SetLeft(int left) {
    const QRect r = BoundsRect();
    SetBounds(left, r.y(), r.width(), r.height());
}

void TControl::SetTop(int top) {
    const QRect r = BoundsRect();
    SetBounds(r.x(), top, r.width(), r.height());
}

void TControl::SetWidth(int width) {
    const QRect r = BoundsRect();
    SetBounds(r.x(), r.y(), width, r.height());
}

void TControl::SetHeight(int height) {
    const QRect r = BoundsRect();
    SetBounds(r.x(), r.y(), r.width(), height);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0. The new bounds become the base for later anchoring, and an aligned
    // control makes its parent lay out again.
    SetBoundsRect(QRect(left, top, qMax(0, width), qMax(0, height)));
    CaptureAnchorBase();
    NotifyParentLayout();
}

QRect TControl::BoundsRect() const {
    return widget_->geometry();
}

void TControl::SetBoundsRect(const QRect& rect) {
    widget_->setGeometry(rect);
}

void TControl::SetCursor(int cursor) {
    cursor_ = cursor;
    // Cursor 0 clears the widget's own cursor, so it inherits its parent's.
    if (cursor == 0)
        widget_->unsetCursor();
    else
        widget_->setCursor(Cursors::toQt(cursor));
}

void TControl::SetHint(const QByteArray& hint) {
    hint_ = hint;
    ApplyHint();
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    ApplyHint();
}

void TControl::ApplyHint() {
    // When hints are off, the tool tip is set empty.
    PlainText::setToolTip(*widget_, showHint_ ? Win1250::toWide(hint_) : QString());
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    UpdateShowing();
    NotifyParentLayout();
}

void TControl::UpdateShowing() {
    // A control is shown only when it is visible, placed in a parent and not freed.
    widget_->setVisible(visible_ && parent_ && !IsFreed());
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetColor(int color) {
    color_ = color;
    // colorSet_ is true only for a colour other than the default, and only then is a
    // window-coloured background filled.
    colorSet_ = color != defaultColor_;
    ApplyColor();
}

void TControl::ApplyColor() {
    const QColor colour = Colors::toQColor(color_, QApplication::palette());
    QPalette palette = withColour(widget_->palette(), ColorRole(), colour);
    // A fixed colour keeps the text on it readable under any theme: the theme's text
    // colour (white under a dark one) is moved until it stands out. A system colour
    // follows the theme together with its text.
    const QPalette::ColorRole textRole = TextRoleOf(ColorRole());
    const QColor themeText = QApplication::palette().color(textRole);
    const QColor text = color_ >= 0 ? Contrast::readable(themeText, colour) : themeText;
    // Only the active and inactive groups take the adjusted text colour, so disabled text keeps
    // the palette's. The comparison skips setColor when the colour is already right.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (palette.color(group, textRole) != text)
            palette.setColor(group, textRole, text);
    }
    widget_->setPalette(palette);
    if (ColorRole() == QPalette::Window && !widget_->isWindow())
        widget_->setAutoFillBackground(colorSet_);
}

void TControl::SetAnchors(Vcl::TAnchors anchors) {
    anchors_ = anchors;
    CaptureAnchorBase();
}

void TControl::SetAlign(Vcl::TAlign align) {
    align_ = align;
    NotifyParentLayout();
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (parent_)
        parent_->ApplyTabOrder();
}

void TControl::SetTabStop(bool stop) {
    tabStop_ = stop;
    // A widget that is not a tab stop still takes focus when clicked.
    widget_->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TControl::ApplyFont() {
    QFont font = SheetWindowFont();
    // For MS Sans Serif the sheet window font's family is kept; any other name replaces it.
    if (font_->Name() != "MS Sans Serif")
        font.setFamily(Win1250::toWide(font_->Name()));
    // Converts points to pixels at 96 per inch: size 8 gives round(10.67) = 11 pixels, and the
    // result is never below 1.
    font.setPixelSize(qMax(1, qRound(font_->Size() * 96.0 / 72.0)));
    font.setBold(font_->Style().testFlag(Vcl::TFontStyle::fsBold));
    font.setItalic(font_->Style().testFlag(Vcl::TFontStyle::fsItalic));
    font.setUnderline(font_->Style().testFlag(Vcl::TFontStyle::fsUnderline));
    font.setStrikeOut(font_->Style().testFlag(Vcl::TFontStyle::fsStrikeOut));
    widget_->setFont(font);
}

void TControl::ApplyConstraints() {
    widget_->setMinimumSize(constraints_->MinWidth(), constraints_->MinHeight());
    // A maximum of 0 or less means no limit.
    widget_->setMaximumSize(
        constraints_->MaxWidth() > 0 ? constraints_->MaxWidth() : QWIDGETSIZE_MAX,
        constraints_->MaxHeight() > 0 ? constraints_->MaxHeight() : QWIDGETSIZE_MAX);
}

TCustomForm* TControl::ParentForm() const {
    const TControl* control = this;
    while (control->parent_)
        control = control->parent_;
    // Takes the top of the parent chain, which is null when it is not a form.
    return qobject_cast<TCustomForm*>(const_cast<TControl*>(control));
}

void TControl::CaptureAnchorBase() {
    anchorRect_ = BoundsRect();
    // Without a parent the stored size is invalid, and ApplyAnchors then does nothing.
    anchorParentSize_ = parent_ ? parent_->Container()->size() : QSize();
}

void TControl::ApplyAnchors(QSize parentSize) {
    if (align_ != Vcl::TAlign::alNone || !anchorParentSize_.isValid())
        return;
    using Vcl::TAnchorKind;
    // Starts from the captured base rather than the current bounds, so successive resizes do not
    // add up.
    QRect r = anchorRect_;
    const int dx = parentSize.width() - anchorParentSize_.width();
    const int dy = parentSize.height() - anchorParentSize_.height();
    // For example, a control at x 10 and 100 wide, in a parent that was 300 wide and is now 350,
    // has dx 50. Anchored left and right, its width becomes 150; anchored right only, its left
    // edge moves to 60; with neither anchor, nothing changes horizontally.
    if (anchors_.testFlag(TAnchorKind::akRight)) {
        if (anchors_.testFlag(TAnchorKind::akLeft))
            r.setWidth(qMax(0, r.width() + dx));
        else
            r.moveLeft(r.left() + dx);
    }
    if (anchors_.testFlag(TAnchorKind::akBottom)) {
        if (anchors_.testFlag(TAnchorKind::akTop))
            r.setHeight(qMax(0, r.height() + dy));
        else
            r.moveTop(r.top() + dy);
    }
    SetBoundsRect(r);
}

void TControl::NotifyParentLayout() {
    if (parent_ && align_ != Vcl::TAlign::alNone)
        parent_->Realign();
}

void TControl::Freeing() {
    // Freed together with the windowed control it sits in, the control goes with
    // that one's window; only the top of a freed tree leaves its place at once.
    if (parent_ && parent_->IsFreed())
        return;
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = nullptr;
    // Hidden, the widget takes no part in its window any more; it leaves it when it
    // is deleted. (Taking it out now would walk the window's focus chain for every
    // freed control.)
    widget_->hide();
}

void TControl::Fire(const MethodRef& handler) {
    if (!IsFreed() && !quiet_)
        EventDispatch::fire(handler, this);
}

void TControl::WatchInner(QWidget* inner) {
    // Gets the same setup as the control's own widget, so events of inner widgets such as an
    // editor reach eventFilter.
    inner->setAttribute(Qt::WA_NoMousePropagation);
    inner->setMouseTracking(true);
    inner->installEventFilter(this);
}

bool TControl::eventFilter(QObject* watched, QEvent* event) {
    bool consumed = false;
    if (quiet_ || IsFreed())
        return false;
    EntryGuard::guardEntry([&] {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            HandleMouse(watched, event);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            consumed = HandleKey(watched, event);
            break;
        case QEvent::Wheel:
            consumed = IgnoresWheel(watched);
            break;
        default:
            break;
        }
    });
    // Only keys and ignored wheel turns can be consumed; mouse events always go on to the widget.
    return consumed;
}

void TControl::HandleMouse(QObject* watched, QEvent* event) {
    QPointer<TControl> alive(this);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Remembers whether the left button went down on this control, because a release counts as
        // a click only after such a press.
        leftPressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        Fire(OnMouseDown);
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click =
            leftPressed_ && mouse->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        leftPressed_ = false;
        if (click && ClickOnMouseRelease())
            Fire(OnClick);
        // An OnClick handler may delete the control, in which case OnMouseUp is skipped.
        if (alive)
            Fire(OnMouseUp);
        break;
    }
    case QEvent::MouseButtonDblClick:
        Fire(OnDblClick);
        break;
    case QEvent::MouseMove:
        Fire(OnMouseMove);
        break;
    default:
        // Only ContextMenu reaches this branch.
        Fire(OnContextPopup);
        break;
    }
}

bool TControl::HandleKey(QObject* watched, QEvent* event) {
    // A key goes first to the focus widget and then, when ignored, to its
    // parents; the control that has the focus reports it once.
    QWidget* focus = QApplication::focusWidget();
    // When no widget has the focus, the control's own widget is the one that reports.
    if (watched != (focus ? focus : widget_.data()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    KeyRepeat::note(*key);
    QPointer<TControl> alive(this);
    TCustomForm* form = ParentForm();
    // A form with KeyPreview sees the key before the control does; if its handler deletes or frees
    // the control, the key is consumed.
    if (form && form != this && form->KeyPreview())
        form->FireKey(key);
    if (!alive || IsFreed())
        return true;
    if (event->type() == QEvent::KeyPress) {
        Fire(OnKeyDown);
        // OnKeyPress fires only for keys that produce a printable character.
        if (alive && !key->text().isEmpty() && key->text().at(0).isPrint())
            Fire(OnKeyPress);
        if (alive && SwitchesPage(*key))
            return true;
        // A key still unhandled goes to the form's dialog-key handling, whose result decides
        // whether it is consumed.
        if (alive && form)
            return form->HandleDialogKey(key, this);
    } else {
        Fire(OnKeyUp);
    }
    return false;
}

// Ctrl+PageDown and Ctrl+PageUp turn the pages of the page control that holds the
// focus, as in every tabbed window; a combo box or a spin edit with the focus would
// otherwise take them for a change of its value, which the operator does not see.
bool TControl::SwitchesPage(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier) ||
        (key.key() != Qt::Key_PageDown && key.key() != Qt::Key_PageUp))
        return false;
    // Walks outward from this control, and the first control that can turn a page takes the key;
    // PageDown means the next page.
    for (TControl* control = this; control; control = control->Parent()) {
        if (control->SelectNeighbourPage(key.key() == Qt::Key_PageDown))
            return true;
    }
    return false;
}

// A wheel over a combo box or a spin edit that does not have the focus changes
// nothing: the operator meant to scroll, or did not mean anything.
bool TControl::IgnoresWheel(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Returning true consumes the wheel event, so a combo box or spin edit changes only while the
    // focus is on it or inside it.
    return focus != widget && !widget->isAncestorOf(focus);
}

void TControl::TrackFocus(QWidget* old, QWidget* now) {
    TControl* left = ControlOf(old);
    TControl* entered = ControlOf(now);
    // Focus moving within one control, or between widgets that belong to no live control, fires
    // nothing.
    if (left == entered)
        return;
    // An OnExit handler may delete the entered control; the guard then skips OnEnter.
    QPointer<TControl> enteredAlive(entered);
    if (left)
        left->Fire(left->OnExit);
    if (enteredAlive)
        enteredAlive->Fire(enteredAlive->OnEnter);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner, new QWidget) {}

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new QWidget) {}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, int defaultColor)
    : TControl(owner, widget, defaultColor) {}

TWinControl::~TWinControl() {
    BeginDestruction();
    DestroyOwnedComponents();
    // Iterates over a copy, because each deleted child removes itself from controls_ in its
    // destructor.
    for (const QPointer<TControl>& control : QList(controls_))
        delete control.data();
}

QList<TControl*> TWinControl::Controls() const {
    QList<TControl*> placed;
    for (const QPointer<TControl>& control : controls_) {
        // Deleted controls leave null entries, which are skipped.
        if (control)
            placed.append(control);
    }
    return placed;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.append(control);
    QWidget* w = control->Widget();
    const QRect r = w->geometry();
    w->setParent(Container());
    // The geometry is read before reparenting and set again after it, so the control keeps its
    // bounds inside the new container.
    w->setGeometry(r);
    control->Placed();
    // The anchor base is taken again against the new container's size.
    control->CaptureAnchorBase();
    if (control->Align() != Vcl::TAlign::alNone)
        Realign();
    // A control without a tab order of its own leaves the others' order as it is.
    if (control->TabOrder() >= 0)
        ApplyTabOrder();
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.removeAll(control);
    // Also prunes null entries left by controls deleted in the meantime.
    controls_.removeAll(nullptr);
}

void TWinControl::Freeing() {
    // Like its owned components, a windowed control takes the controls placed
    // inside it along.
    for (TControl* control : Controls())
        control->Free();
    TControl::Freeing();
}

QRect TWinControl::AlignRect() const {
    return Container()->rect();
}

void TWinControl::Realign() {
    // realigning_ stops re-entry while children are being moved; a quiet control is not laid out.
    if (realigning_ || Quiet())
        return;
    realigning_ = true;
    using Vcl::TAlign;
    QRect area = AlignRect();
    // Each side takes its slice off the remaining area in this order. For example, in a 200 by 100
    // area, a top control 20 high gets (0,0,200,20), and a bottom control 10 high is placed at y
    // 90; an alClient control then gets (0,20,200,70).
    for (TAlign side :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (TControl* c : Controls()) {
            if (c->Align() != side || !c->Visible())
                continue;
            const QRect r = c->BoundsRect();
            QRect placed;
            switch (side) {
            case TAlign::alTop:
                placed = QRect(area.left(), area.top(), area.width(), r.height());
                area.setTop(area.top() + r.height());
                break;
            case TAlign::alBottom:
                placed =
                    QRect(area.left(), area.bottom() + 1 - r.height(), area.width(), r.height());
                area.setBottom(area.bottom() - r.height());
                break;
            case TAlign::alLeft:
                placed = QRect(area.left(), area.top(), r.width(), area.height());
                area.setLeft(area.left() + r.width());
                break;
            case TAlign::alRight:
                placed = QRect(area.right() + 1 - r.width(), area.top(), r.width(), area.height());
                area.setRight(area.right() - r.width());
                break;
            default:
                placed = area;
                break;
            }
            // Uses SetBoundsRect rather than SetBounds, so neither a child's anchor base nor its
            // parent's layout is touched.
            c->SetBoundsRect(placed);
        }
    }
    realigning_ = false;
}

bool TWinControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Container() && event->type() == QEvent::Resize && !Quiet() && !IsFreed()) {
        // Until the form has been on screen the sizes are the sheet's design:
        // anchors take them as they are. Afterwards they follow resizes.
        const TCustomForm* form = ParentForm();
        const bool designing = !form || !form->WasShown();
        for (TControl* control : Controls()) {
            if (designing)
                control->CaptureAnchorBase();
            else
                control->ApplyAnchors(Container()->size());
        }
        Realign();
    }
    return TControl::eventFilter(watched, event);
}

void TWinControl::ApplyTabOrder() {
    QList<TControl*> ordered;
    for (TControl* c : Controls()) {
        // Controls with a negative tab order are left out of the chain.
        if (c->TabOrder() >= 0)
            ordered.append(c);
    }
    // A stable sort, so controls with equal tab orders keep their order in the list.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner, new QWidget) {}
