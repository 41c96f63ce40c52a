// Any byte stream from a device, cut into reads at points the input chooses,
// through the protocol core that the link's receive handler and the scan drive:
// login prompts, status lines, configuration blocks, confirmations, and input past
// the bound. Every event must say exactly what it took from the input. The bound is
// 64 KiB here instead of the link's 16 MiB: the same code reaches it in a
// thousandth of the bytes, so each input costs microseconds, not seconds.
#include "FuzzTargets.h"

#include "platform/xml/Win1250Declaration.h"
#include "link/DeviceProtocol.h"

#include <QList>
#include <algorithm>

namespace {

constexpr qsizetype Bound = 64 * 1024;

// Pieces from the input: a length byte, then that many bytes. A length byte of
// 0xF0 or more makes the following piece repeat 2^(n-0xF0+10) times (1 KiB to
// 32 MiB of it, cut at a little past the bound), so that short inputs reach it too.
QList<QByteArray> piecesOf(const QByteArray& bytes) {
    QList<QByteArray> pieces;
    qsizetype total = 0;
    qsizetype repeat = 1;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const auto header = static_cast<unsigned char>(bytes[pos++]);
        if (header >= 0xF0) {
            repeat = qsizetype(1) << (header - 0xF0 + 10);
            continue;
        }
        const QByteArray piece = bytes.mid(pos, header);
        pos += header;
        // A little past the bound it has been crossed; more only costs time. Lines
        // and blocks are capped at 16 KiB: thousands of them find nothing that
        // hundreds do not.
        const bool handled = piece.contains('\n') || piece.contains("</XML>");
        const qsizetype cap = handled ? (1 << 14) : Bound + Bound / 16;
        repeat = std::min(repeat, std::max<qsizetype>(1, (cap - total) / std::max<qsizetype>(1, piece.size())));
        pieces.append(piece.repeated(repeat));
        total += pieces.back().size();
        repeat = 1;
    }
    return pieces;
}

bool holdsOnce(const QByteArray& text, const QByteArray& marker) {
    const qsizetype first = text.indexOf(marker);
    return first >= 0 && text.indexOf(marker, first + 1) < 0;
}

// What an event took from the pending input: `before` bytes were pending, `after` are.
void checkEvent(const DeviceEvent& event, qsizetype before, qsizetype after) {
    using FuzzTargets::check;
    using Kind = DeviceEvent::Kind;
    const QByteArray& bytes = event.bytes;
    switch (event.kind) {
    case Kind::Configuration: {
        const QByteArray declaration(Win1250Declaration);
        check(bytes.startsWith(declaration + "<XML>") && bytes.endsWith("</XML>") &&
                  holdsOnce(bytes, "</XML>"),
              "a configuration is one block behind the client's declaration");
        // The block, and the device's declaration when one was pending.
        check(before - after >= bytes.size() - declaration.size(),
              "a configuration took its block from the input");
        return;
    }
    case Kind::StrayBlockEnd:
        check(bytes.endsWith("</XML>") && holdsOnce(bytes, "</XML>") && !bytes.contains("<XML>"),
              "a stray block end is dropped through its first end");
        check(before - after == bytes.size(), "a stray block end took what it drops");
        return;
    case Kind::OverlongLine:
    case Kind::OverlongBlock:
        check(before > Bound && after == 0,
              "only input past the bound is dropped, and all of it");
        return;
    default:
        check(bytes.indexOf("\r\n") == bytes.size() - 2, "a line ends at its first line end");
        check(!bytes.contains("<XML>") && !bytes.contains("</XML>"),
              "no line is cut from a block");
        check(before - after == bytes.size(), "a line took itself from the input");
    }
}

} // namespace

void FuzzTargets::receive(const QByteArray& bytes) {
    DeviceProtocol protocol(Bound);
    for (const QByteArray& piece : piecesOf(bytes)) {
        protocol.receive(piece);
        for (;;) {
            const qsizetype before = protocol.pending();
            const std::optional<DeviceEvent> event = protocol.nextEvent();
            if (!event)
                break;
            checkEvent(*event, before, protocol.pending());
        }
        check(protocol.pending() <= Bound,
              "what stays pending is within the bound");
    }
}
