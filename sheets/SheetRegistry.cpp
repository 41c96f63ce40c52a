/*
 * Keeps the sheet's widgets as a vector of entries beside a count per widget, with Remove keeping
 * the two in step. Every public operation except Clear takes the one-thread lock. Each registered
 * widget's freed signal calls Forget, which drops all of its entries so none outlives the widget.
 */
#include "sheets/SheetRegistry.h"

#include "platform/components/Component.h"

#include <algorithm>
#include <mutex>

SheetRegistry::SheetRegistry(QObject* parent) : QObject(parent) {}

void SheetRegistry::RegisterSheetComponent(TComponent* component, const IXMLNode& node) {
    std::lock_guard guard(lock_);
    entries_.push_back(TSheetComponent{component, node});
    ++registered_[component];
    // UniqueConnection makes a widget registered twice still call Forget only once.
    connect(component, &TComponent::freed, this, &SheetRegistry::Forget, Qt::UniqueConnection);
}

bool SheetRegistry::UnregisterSheetComponent(TComponent* component) {
    std::lock_guard guard(lock_);
    if (!registered_.contains(component))
        return false;
    // registered_ holds the widget, so find_if finds an entry and Remove is never given end().
    Remove(std::find_if(entries_.begin(), entries_.end(),
                        [&](const TSheetComponent& e) { return e.Component == component; }));
    return true;
}

TSheetComponent SheetRegistry::FindSheetComponent(const QByteArray& name) {
    std::lock_guard guard(lock_);
    for (const TSheetComponent& entry : entries_) {
        if (entry.Component->Name() == name)
            return entry;
    }
    return {};
}

void SheetRegistry::DestroySheetComponents() {
    std::lock_guard guard(lock_);
    // Freeing can run scripts that touch the registry again, and it drops the
    // entries of everything the widget owns; each round takes whatever entry
    // is last at that moment.
    while (!entries_.empty()) {
        TComponent* component = entries_.back().Component;
        // The entry goes before Free, so for a widget registered once the Forget that its freeing
        // triggers finds no count and returns without scanning.
        Remove(entries_.end() - 1);
        component->Free();
    }
}

// The freed signals stay connected; a later free of such a widget finds no count and returns at
// once.
void SheetRegistry::Clear() {
    entries_.clear();
    registered_.clear();
}

std::vector<TSheetComponent> SheetRegistry::Entries() {
    std::lock_guard guard(lock_);
    return entries_;
}

qsizetype SheetRegistry::Count() {
    std::lock_guard guard(lock_);
    return static_cast<qsizetype>(entries_.size());
}

void SheetRegistry::Remove(std::vector<TSheetComponent>::iterator entry) {
    const auto count = registered_.find(entry->Component);
    if (--*count == 0)
        registered_.erase(count);
    entries_.erase(entry);
}

void SheetRegistry::Forget(TComponent* component) {
    std::lock_guard guard(lock_);
    // remove drops the whole count, and erase_if then takes every entry of the widget however many
    // there were.
    if (!registered_.remove(component))
        return;
    std::erase_if(entries_, [&](const TSheetComponent& e) { return e.Component == component; });
}
