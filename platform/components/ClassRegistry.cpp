/*
 * Keeps a process-wide list of the meta-objects that sheets may name, seeded with TComponent and
 * TPersistent. Registration walks each class up its superclass chain, lookup compares names
 * ignoring ASCII case, and creation calls the meta-object's invokable constructor with the owner.
 * A failed lookup or construction raises the same "Class ... not found" error.
 */
#include "platform/components/ClassRegistry.h"

#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/AsciiName.h"
#include "platform/components/Component.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const ComponentClass*>& registered() {
    // A function-local static, so the seed exists before the first registration whatever the order
    // of static initialisation.
    static std::vector<const ComponentClass*> classes = {&TComponent::staticMetaObject,
                                                         &TPersistent::staticMetaObject};
    return classes;
}

const ComponentClass* lookUp(QByteArrayView name) {
    for (const ComponentClass* c : registered()) {
        if (AsciiName::sameName(c->className(), name))
            return c;
    }
    return nullptr;
}

QString notFound(QByteArrayView name) {
    // The name's bytes are read as Windows-1250 for the message.
    return QStringLiteral("Class %1 not found").arg(Win1250::toWide(name));
}

} // namespace

void RegisterClasses(std::initializer_list<const ComponentClass*> classes) {
    auto& all = registered();
    for (const ComponentClass* c : classes) {
        for (; c; c = c->superClass()) {
            // A class found already ends the walk, since its ancestors were added together with
            // it.
            if (std::find(all.begin(), all.end(), c) != all.end())
                break;
            all.push_back(c);
            // Ancestors above TPersistent never enter the list.
            if (c == &TPersistent::staticMetaObject)
                break;
        }
    }
}

const ComponentClass& FindClass(const QByteArray& name) {
    if (const ComponentClass* c = lookUp(name))
        return *c;
    throw Error(notFound(name));
}

TComponent* CreateComponent(const ComponentClass& componentClass, TComponent* owner) {
    if (!componentClass.inherits(&TComponent::staticMetaObject))
        throw Error(notFound(componentClass.className()));
    // newInstance returns null when no invokable constructor takes a TComponent*, and that too is
    // reported as not found.
    QObject* made = componentClass.newInstance(Q_ARG(TComponent*, owner));
    if (!made)
        throw Error(notFound(componentClass.className()));
    return static_cast<TComponent*>(made);
}
