#include "link/protocol/DeviceProtocol.h"

#include "link/protocol/WireText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The markers of the device's lines, in the order they are tested: the first found
// decides, so a line holding both prompts is the password prompt.
const std::pair<QByteArrayView, DeviceEvent::Kind> LineMarkers[] = {
    {WireText::PasswordPromptMarker, DeviceEvent::Kind::PasswordPrompt},
    {WireText::LoggedInMarker, DeviceEvent::Kind::LoggedIn},
    {WireText::WrongPasswordMarker, DeviceEvent::Kind::WrongPassword},
    {WireText::ReconfiguredMarker, DeviceEvent::Kind::Reconfigured},
    {WireText::PartlyAppliedMarker, DeviceEvent::Kind::PartlyApplied},
};

DeviceEvent::Kind kindOfLine(const QByteArray& line) {
    for (const auto& [marker, kind] : LineMarkers) {
        if (line.contains(marker))
            return kind;
    }
    return DeviceEvent::Kind::TextLine;
}

} // namespace

bool DeviceProtocol::isConverterPrompt(const QByteArray& line) {
    return std::any_of(std::begin(WireText::ConverterPrompts), std::end(WireText::ConverterPrompts),
                       [&line](QByteArrayView prompt) { return QByteArrayView(line) == prompt; });
}

void DeviceProtocol::receive(const QByteArray& bytes) {
    buffer_.append(bytes);
}

std::optional<DeviceEvent> DeviceProtocol::nextEvent() {
    if (holdsLineEnd()) {
        const qsizetype start = buffer_.blockStart();
        const qsizetype end = buffer_.blockEnd();
        if (end >= 0 && start >= 0 && start < end)
            return takeBlock(start, end);
        // Left: an unfinished block, which holds back every line; no block end; or one
        // with no "<XML>" before it, which goes once the lines in front of it are taken.
        if (start < 0 || end >= 0) {
            if (end >= 0 && end < buffer_.lineEnd())
                return dropStrayBlockEnd(end);
            return takeLine();
        }
    }
    if (buffer_.size() <= maxPendingInput_)
        return std::nullopt;
    const bool unfinishedBlock = buffer_.blockStart() >= 0 && buffer_.blockEnd() < 0;
    buffer_.clear();
    return DeviceEvent{unfinishedBlock ? DeviceEvent::Kind::OverlongBlock
                                       : DeviceEvent::Kind::OverlongLine,
                       {}};
}

// From "<XML>" through the first "</XML>"; text in front of it and behind it stays,
// joined, and is taken as lines later.
DeviceEvent DeviceProtocol::takeBlock(qsizetype start, qsizetype end) {
    const qsizetype length = end - start + WireText::BlockEnd.size();
    DeviceEvent event{DeviceEvent::Kind::Configuration,
                      WireText::stored(QByteArrayView(buffer_.text()).sliced(start, length))};
    buffer_.remove(start, length);
    removeDeviceDeclaration();
    return event;
}

// Removes the device's own declaration, which normally stood in front of the block:
// the span from the first "<?xml" through the first "?>". A declaration whose end has
// not arrived yet stays whole.
void DeviceProtocol::removeDeviceDeclaration() {
    const qsizetype start = buffer_.declarationStart();
    if (start < 0)
        return;
    const qsizetype end = buffer_.declarationEnd();
    if (end < 0)
        return;
    const qsizetype length = end - start + WireText::DeclarationEnd.size();
    if (length >= 1)
        buffer_.remove(start, length);
}

DeviceEvent DeviceProtocol::dropStrayBlockEnd(qsizetype end) {
    const qsizetype length = end + WireText::BlockEnd.size();
    DeviceEvent event{DeviceEvent::Kind::StrayBlockEnd, buffer_.text().left(length)};
    buffer_.remove(0, length);
    return event;
}

DeviceEvent DeviceProtocol::takeLine() {
    const qsizetype length = buffer_.lineEnd() + WireText::LineEnd.size();
    QByteArray line = buffer_.text().left(length);
    buffer_.remove(0, length);
    const DeviceEvent::Kind kind = kindOfLine(line);
    return {kind, std::move(line)};
}
