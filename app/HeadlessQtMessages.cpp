#include "app/HeadlessQtMessages.h"

#include <QStringList>
#include <QtGlobal>
#include <utility>

namespace HeadlessQtMessages {

namespace {

std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> current;
    return current;
}

QStringList& waiting() {
    static QStringList messages;
    return messages;
}

// What the offscreen platform and a machine without a desktop session say: true of
// every headless run, and nothing a user can act on.
bool concernsOnlyTheDisplay(const QString& text) {
    return text.contains(QLatin1String("This plugin does not support")) ||
           text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")) ||
           text.startsWith(QLatin1String("QStandardPaths: runtime directory"));
}

void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (concernsOnlyTheDisplay(text))
        return;
    try {
        if (sink())
            sink()(text);
        else if (waiting().size() < 1000)
            waiting().append(text);
    } catch (...) {
        // A message handler must not throw into Qt.
    }
}

} // namespace

void install() {
    qInstallMessageHandler(handle);
}

Sink setSink(Sink newSink) {
    Sink previous = std::exchange(sink(), std::move(newSink));
    if (!sink())
        return previous;
    const QStringList messages = std::exchange(waiting(), {});
    for (const QString& text : messages)
        sink()(text);
    return previous;
}

} // namespace HeadlessQtMessages
