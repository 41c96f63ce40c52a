/*
 * Routes exceptions raised by event handlers and defers the deletion of freed objects. A
 * module-wide pointer names the error slot of the innermost ProgramAction. OperatorLoop clears
 * that pointer so operator events go to EntryGuard, and each guard puts the previous slot back, so
 * guards must nest like scopes. InUse counts active frames, and queued objects are deleted by a
 * queued purge once that count is zero.
 */
#include "platform/components/EventDispatch.h"

#include "platform/EntryGuard.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

namespace EventDispatch {
namespace {

// Where a handler's error goes: the capture slot of the innermost program
// action, or nowhere (the operator's error box) when none is active.
std::exception_ptr* currentCapture = nullptr;

int inUseDepth = 0;
// Keeps at most one purge queued at a time.
bool purgeScheduled = false;

std::vector<QPointer<QObject>>& graveyard() {
    // A QPointer becomes null when its object is deleted elsewhere first, and deleting null does
    // nothing.
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

void purge() {
    purgeScheduled = false;
    if (inUseDepth > 0)
        return; // InUse's destructor schedules the purge again
    std::vector<QPointer<QObject>> doomed;
    // Swapped out first: objects that a deletion queues land in the fresh list for a later purge,
    // not in the one being walked.
    doomed.swap(graveyard());
    for (const QPointer<QObject>& object : doomed)
        delete object.data();
}

void schedulePurge() {
    if (purgeScheduled || graveyard().empty())
        return;
    purgeScheduled = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &purge, Qt::QueuedConnection);
}

} // namespace

void fire(const MethodRef& handler, QObject* sender) noexcept {
    if (!handler.isBound())
        return;
    // Held across the call, so whatever the handler frees outlives its return.
    InUse inUse;
    if (currentCapture) {
        try {
            handler.invoke(sender);
        } catch (...) {
            // Only the first error of the action is kept; later ones are dropped.
            if (!*currentCapture)
                *currentCapture = std::current_exception();
        }
    } else {
        EntryGuard::guardEntry([&] { handler.invoke(sender); });
    }
}

ProgramAction::ProgramAction() : previous_(currentCapture) {
    currentCapture = &captured_;
}

ProgramAction::~ProgramAction() {
    currentCapture = previous_;
}

void ProgramAction::finish() {
    // Restored before rethrowing, so the destructor's second restore changes nothing.
    currentCapture = previous_;
    if (captured_)
        std::rethrow_exception(std::exchange(captured_, nullptr));
}

OperatorLoop::OperatorLoop() : previous_(currentCapture) {
    currentCapture = nullptr;
}

OperatorLoop::~OperatorLoop() {
    currentCapture = previous_;
}

InUse::InUse() {
    ++inUseDepth;
}

InUse::~InUse() {
    if (--inUseDepth == 0)
        schedulePurge();
}

void deleteWhenIdle(QObject* object) {
    graveyard().emplace_back(object);
    schedulePurge();
}

void deleteFreedNow() {
    // What a deletion frees in turn is deleted too.
    while (inUseDepth == 0 && !graveyard().empty())
        purge();
}

} // namespace EventDispatch
