/*
 * Keeps form-name factories in one function-local static hash, made on first use; registering a
 * name again replaces its factory.
 */
#include "window_registry.h"

#include <QHash>

namespace app {

namespace {

QHash<QString, WindowFactory>& factories() {
    static QHash<QString, WindowFactory> map;
    return map;
}

} // namespace

void registerWindowFactory(const QString& formName, WindowFactory factory) {
    factories().insert(formName, std::move(factory));
}

void unregisterWindowFactory(const QString& formName) {
    factories().remove(formName);
}

WindowFactory windowFactory(const QString& formName) {
    // value() yields an empty function for an unknown name, so callers must test it before
    // calling.
    return factories().value(formName);
}

QStringList registeredForms() {
    // keys() comes in hash order, so the list is sorted to keep it stable.
    QStringList names = factories().keys();
    names.sort();
    return names;
}

} // namespace app
