#pragma once

#include <QString>
#include <functional>

// Qt's own messages in a run without a screen: automation reads standard error as
// the explanation of a failure, so the warnings of Qt's plugins must not stand there
// alone. Those that only concern the display ("This plugin does not support raise()",
// the runtime folder) are dropped; the others go to the sink, which prints them among
// the records. Messages that come before a sink is set wait for it.
namespace HeadlessQtMessages {

// Installs the handler; before the application object, which speaks first.
void install();
// `sink` empty: messages wait again. Returns the sink it replaced.
using Sink = std::function<void(const QString& text)>;
Sink setSink(Sink sink);

} // namespace HeadlessQtMessages
