/*
 * Plays a device on a TCP port for the client under test. Each accepted connection gets a Session
 * and is greeted with a password prompt. Its incoming bytes are cut into messages by DeviceWire
 * and answered by kind: login, configuration request, keep-alive, apply or other. The chosen Fault
 * makes one step of this exchange misbehave in a named way. All output passes through send, which
 * honours global and per-session silence and, when a chunk size is set, queues bytes for
 * flushChunk to write piece by piece on a timer. The configuration in options_ is shared by all
 * sessions and replaced by an apply; closeWhenSent and forget close and drop sessions.
 */
#include "tools/devsim/DeviceSimulator.h"
#include "tools/devsim/DeviceWire.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QByteArray Declaration =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>");

// Nothing maps to an empty answer, which send ignores, so the apply goes unanswered.
QByteArray answerTo(DeviceSimulator::ApplyAnswer answer) {
    switch (answer) {
    case DeviceSimulator::ApplyAnswer::Reconfigured:
        return QByteArrayLiteral("<!--Prevodnik prenastaven-->\r\n");
    case DeviceSimulator::ApplyAnswer::PartiallyApplied:
        return QByteArrayLiteral("<!--Vsechna prenastaveni nebyla provedena-->\r\n");
    case DeviceSimulator::ApplyAnswer::WrongPassword:
        return QByteArrayLiteral("E >\r\n");
    case DeviceSimulator::ApplyAnswer::Nothing:
        break;
    }
    return {};
}

} // namespace

// Built once on first call; each Fault pairs with its command-line name and a description.
const std::vector<DeviceSimulator::FaultName>& DeviceSimulator::faults() {
    using F = Fault;
    static const std::vector<FaultName> names{
        {F::NoPrompt, "no-prompt", "connects and never says anything"},
        {F::PromptWithoutLineEnd, "prompt-without-line-end", "the password prompt never ends"},
        {F::EndlessLine, "endless-line", "after the prompt, bytes without a line end, for ever"},
        {F::Binary, "binary", "random binary bytes in front of the prompt"},
        {F::CloseInConfiguration, "close-in-configuration",
         "closes the connection halfway through the configuration"},
        {F::ResetAfterPassword, "reset-after-password", "answers the password with a reset (RST)"},
        {F::Flood, "flood", "200 000 short lines before the configuration"},
        {F::SlowDrip, "slow-drip", "sends everything one byte every 50 ms"},
        {F::OversizedBlock, "oversized-block", "a configuration larger than the client's bound"},
        {F::MalformedBlock, "malformed-block", "a configuration that is not well-formed XML"},
        {F::DeepBlock, "deep-block", "a configuration nested 100 000 elements deep"},
        {F::UndefinedBytes, "undefined-bytes",
         "a configuration with bytes that Windows-1250 leaves undefined"},
        {F::DoubleAnswer, "double-answer", "answers an apply twice"},
        {F::AnswerThenSilence, "answer-then-silence",
         "answers an apply, then neither resets nor answers again"},
        {F::LateKeepAlive, "late-keep-alive", "answers each keep-alive just after the deadline"},
        {F::FloodAfterConfiguration, "flood-after-configuration",
         "status lines for ever once the configuration is sent (--flood-write lines a write)"},
        {F::FloodInApply, "flood-in-apply",
         "status lines for ever instead of answering an apply (--flood-write lines a write)"},
        {F::ForgetsApply, "forgets-apply",
         "confirms an apply, and serves its old configuration after the reset"},
    };
    return names;
}

const QByteArray DeviceSimulator::PasswordPrompt = QByteArrayLiteral("Zadejte heslo: S*****");
// Holds none of the markers the client reacts to.
const QByteArray DeviceSimulator::StatusLine = QByteArrayLiteral("STAV: v provozu");

// A socket, and the per-connection state that lives and dies with it. input holds received bytes
// that do not yet form a whole message. output holds bytes waiting to be written in chunks. Each
// timer is owned here, so it stops when its session is erased.
struct DeviceSimulator::Session {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray input;
    QByteArray output;
    bool loggedIn = false;
    bool silent = false;
    bool closeAfterOutput = false;
    QTimer chunkTimer;
    QTimer endlessTimer;
    QTimer silenceTimer;
    QTimer resetTimer;
};

DeviceSimulator::DeviceSimulator(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), server_(new QTcpServer(this)) {
    // Normalised once, so every session is sent CRLF lines behind an XML declaration.
    options_.configuration = prepareConfiguration(options_.configuration);
    connect(server_, &QTcpServer::newConnection, this, &DeviceSimulator::accept);
}

DeviceSimulator::~DeviceSimulator() = default;

bool DeviceSimulator::listen() {
    // On failure, the reason is left in errorString_.
    return DeviceWire::listenOnLoopback(*server_, options_.address, options_.port, errorString_);
}

quint16 DeviceSimulator::port() const {
    return server_->serverPort();
}

// Line ends become CRLF in three steps. For example, "a\r\nb\rc\n" becomes "a\nb\rc\n", then
// "a\nb\nc\n", then "a\r\nb\r\nc\r\n". Folding CRLF first stops each CRLF from turning into two
// line ends. A missing declaration is put in front, and a final CRLF is added when missing.
QByteArray DeviceSimulator::prepareConfiguration(const QByteArray& text) {
    QByteArray wire = text;
    wire.replace(LineEnd, "\n");
    wire.replace('\r', '\n');
    wire.replace("\n", LineEnd);
    if (!wire.startsWith("<?xml"))
        wire.prepend(Declaration + LineEnd);
    if (!wire.endsWith(LineEnd))
        wire.append(LineEnd);
    return wire;
}

int DeviceSimulator::openConnections() const {
    // Only connected sockets count; sessions whose socket has left the connected state but are not
    // yet erased are not included.
    return static_cast<int>(std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) {
        return s->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

// Goes through send, so silence and chunking apply to raw bytes too.
void DeviceSimulator::sendRaw(const QByteArray& bytes) {
    for (const auto& session : sessions_)
        send(*session, bytes);
}

// Checked in send for every session, those accepted later included.
void DeviceSimulator::fallSilent() {
    silent_ = true;
}

void DeviceSimulator::closeConnections() {
    for (const auto& session : sessions_)
        closeWhenSent(*session);
}

void DeviceSimulator::accept() {
    // One newConnection signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* pending = server_->nextPendingConnection()) {
        ++connectionCount_;
        // A pending socket is the server's child; without a parent, only the unique_ptr owns it.
        pending->setParent(nullptr);
        auto session = std::make_unique<Session>();
        session->socket.reset(pending);
        // The Session sits on the heap, so this reference stays valid after the move into
        // sessions_. The lambdas below capture it.
        Session& s = *session;
        sessions_.push_back(std::move(session));

        connect(pending, &QTcpSocket::readyRead, this, [this, &s] { readFrom(s); });
        // Captures the socket pointer rather than the session, since forget looks the session up
        // by it.
        connect(pending, &QTcpSocket::disconnected, this, [this, pending] { forget(pending); });
        connect(&s.chunkTimer, &QTimer::timeout, this, [this, &s] { flushChunk(s); });
        s.resetTimer.setSingleShot(true);
        connect(&s.resetTimer, &QTimer::timeout, this, [this, &s] { closeWhenSent(s); });
        // A zero delay means silent from the start; a positive one turns silent after that many
        // ms; a negative one never does.
        s.silent = options_.silentAfterMs == 0;
        if (options_.silentAfterMs > 0) {
            s.silenceTimer.setSingleShot(true);
            connect(&s.silenceTimer, &QTimer::timeout, this, [&s] { s.silent = true; });
            s.silenceTimer.start(options_.silentAfterMs);
        }
        // Written into options_, so the chunk size of 1 holds for every later session too.
        if (options_.fault == Fault::SlowDrip)
            options_.chunkSize = 1;
        greet(s);
    }
}

void DeviceSimulator::readFrom(Session& session) {
    session.input += session.socket->readAll();
    // messageEnd gives the length of the first complete message, terminator included, or 0. The
    // loop handles every complete message from one read and leaves a partial one in input.
    for (qsizetype end = DeviceWire::messageEnd(session.input); end > 0;
         end = DeviceWire::messageEnd(session.input)) {
        const QByteArray message = session.input.left(end);
        session.input.remove(0, end);
        if (options_.keepReceived)
            received_.append(message);
        // The last byte, the terminator, is dropped before handling. The stored copy and the
        // signal keep the whole message.
        handle(session, message.chopped(1));
        emit messageReceived(message);
    }
}

void DeviceSimulator::handle(Session& session, const QByteArray& message) {
    if (session.closeAfterOutput)
        return; // the device is resetting or has refused the login
    if (options_.fault == Fault::EndlessLine)
        return; // it only ever sends its one endless line
    using Kind = DeviceWire::MessageKind;
    switch (DeviceWire::kindOf(message, session.loggedIn)) {
    case Kind::Login:
        if (options_.fault == Fault::ResetAfterPassword) {
            resetConnection(session);
            return;
        }
        // The login must be "S" followed by the password exactly. Anything else gets "E >" and the
        // connection closes once that is sent.
        if (message == "S" + options_.password) {
            session.loggedIn = true;
            send(session, "S >" + LineEnd);
        } else {
            send(session, "E >" + LineEnd);
            closeWhenSent(session);
        }
        return;
    case Kind::ConfigurationRequest:
        sendConfiguration(session);
        return;
    case Kind::KeepAlive:
        answerKeepAlive(session);
        return;
    case Kind::Apply:
        apply(session, message);
        return;
    case Kind::Other:
        send(session, "NEZNAMY PRIKAZ" + LineEnd);
    }
}

void DeviceSimulator::apply(Session& session, const QByteArray& message) {
    // Recorded and written to the file before any fault is applied, so a test can see what arrived
    // even when the answer misbehaves.
    lastApply_ = message;
    if (!options_.applyFile.isEmpty()) {
        QFile file(options_.applyFile);
        // If the file cannot be opened, nothing is written and the apply goes on.
        if (file.open(QIODevice::WriteOnly))
            file.write(message);
    }
    if (options_.fault == Fault::FloodInApply) {
        floodWithStatusLines(session);
        return;
    }
    // The device resets with the new parameters and serves them from then on.
    if (options_.fault != Fault::ForgetsApply)
        options_.configuration = prepareConfiguration(message);
    send(session, answerTo(options_.applyAnswer));
    if (options_.fault == Fault::DoubleAnswer)
        send(session, answerTo(options_.applyAnswer));
    if (options_.fault == Fault::AnswerThenSilence) {
        // No reset follows and the connection stays open, but this session sends nothing more.
        session.silent = true;
        return;
    }
    // This answer closes the connection at once instead of resetting after a delay.
    if (options_.applyAnswer == ApplyAnswer::WrongPassword) {
        closeWhenSent(session);
        return;
    }
    // The reset is a close once output is sent; a negative delay counts as 0.
    session.resetTimer.start(std::max(0, options_.resetDelayMs));
}

void DeviceSimulator::sendConfiguration(Session& session) {
    const QByteArray& configuration = options_.configuration;
    // Filler lines of "x" that precede the configuration; the Flood fault sets their number to
    // 200000.
    const int floodLines = options_.fault == Fault::Flood ? 200000 : options_.floodLines;
    const QByteArray flood = QByteArray("x" + LineEnd).repeated(floodLines);
    switch (options_.fault) {
    case Fault::CloseInConfiguration:
        // Only the first half of the bytes is sent, then the connection closes.
        send(session, configuration.left(configuration.size() / 2));
        closeWhenSent(session);
        return;
    case Fault::OversizedBlock:
        // 17 MiB of elements in a block that has not ended by then.
        send(session, Declaration + LineEnd + "<XML>" + LineEnd +
                          QByteArray("<R a=\"0123456789\"/>" + LineEnd).repeated(17 << 16));
        return;
    case Fault::MalformedBlock:
        // NET is left unclosed, so the document is not well-formed.
        send(session, Declaration + LineEnd + "<XML>" + LineEnd +
                          "<DEVICE type=\"DEMO-485\" version=\"1.0\"><NET ip=\"1\"></DEVICE>" +
                          LineEnd + "</XML>" + LineEnd);
        return;
    case Fault::DeepBlock:
        send(session, Declaration + LineEnd + "<XML>" + QByteArray("<a>").repeated(100000) +
                          QByteArray("</a>").repeated(100000) + "</XML>" + LineEnd);
        return;
    case Fault::UndefinedBytes: {
        QByteArray spoiled = configuration;
        const qsizetype at = spoiled.indexOf("<DEVICE");
        // Put in front of the DEVICE element, or at the very start when there is none.
        spoiled.insert(at < 0 ? 0 : at, "<INFO note=\"\x81\x83\x88\x90\x98\"/>" + LineEnd);
        send(session, spoiled);
        return;
    }
    default:
        send(session, flood + configuration);
        if (options_.fault == Fault::FloodAfterConfiguration)
            floodWithStatusLines(session);
    }
}

void DeviceSimulator::floodWithStatusLines(Session& session) {
    // Each write carries floodLinesPerWrite status lines.
    sendForEver(session, QByteArray(StatusLine + LineEnd).repeated(options_.floodLinesPerWrite));
}

void DeviceSimulator::sendForEver(Session& session, const QByteArray& piece) {
    // One endless stream per session: a later call is ignored, and the first piece keeps being
    // sent.
    if (session.endlessTimer.isActive())
        return;
    connect(&session.endlessTimer, &QTimer::timeout, this, [this, &session, piece] {
        // As fast as the client takes them, not faster than memory allows.
        if (session.socket->bytesToWrite() < (1 << 20))
            send(session, piece);
    });
    // An interval of 0 fires on every pass of the event loop.
    session.endlessTimer.start(0);
}

void DeviceSimulator::answerKeepAlive(Session& session) {
    if (options_.fault != Fault::LateKeepAlive) {
        send(session, StatusLine + LineEnd);
        return;
    }
    // The socket is the timer's context, so the answer is dropped if the socket is destroyed
    // first. The session is looked up again because it may have been erased by then.
    QTimer::singleShot(options_.lateAnswerMs, session.socket.get(), [this, socket = session.socket.get()] {
        for (const auto& s : sessions_) {
            if (s->socket.get() == socket)
                send(*s, StatusLine + LineEnd);
        }
    });
}

void DeviceSimulator::resetConnection(Session& session) {
    // Marked first, so handle ignores whatever arrives while the reset happens.
    session.closeAfterOutput = true;
    DeviceWire::reset(*session.socket);
}

void DeviceSimulator::greet(Session& session) {
    switch (options_.fault) {
    case Fault::NoPrompt:
        return;
    case Fault::PromptWithoutLineEnd:
        send(session, PasswordPrompt);
        return;
    case Fault::Binary: {
        QByteArray noise(4096, Qt::Uninitialized);
        // A xorshift generator with a fixed seed, giving the same 4096 bytes on every run.
        std::uint32_t state = 2463534242u; // the same noise every time
        for (char& byte : noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state);
        }
        send(session, noise + PasswordPrompt + LineEnd);
        return;
    }
    case Fault::EndlessLine:
        send(session, PasswordPrompt + LineEnd);
        // After the prompt, 64 KiB of 'A' per timer tick, never ending a line.
        sendForEver(session, QByteArray(64 * 1024, 'A'));
        return;
    default:
        send(session, PasswordPrompt + LineEnd);
    }
}

void DeviceSimulator::send(Session& session, const QByteArray& bytes) {
    // Empty pieces are ignored, which is how an answer of Nothing sends no bytes.
    if (silent_ || session.silent || bytes.isEmpty())
        return;
    // A chunk size of 0 or less writes everything at once.
    if (options_.chunkSize <= 0) {
        session.socket->write(bytes);
        return;
    }
    session.output += bytes;
    if (!session.chunkTimer.isActive())
        session.chunkTimer.start(options_.fault == Fault::SlowDrip ? 50 : 0);
}

void DeviceSimulator::flushChunk(Session& session) {
    // Writes at most chunkSize bytes per tick; with a chunk size of 1, one byte goes out per tick.
    session.socket->write(session.output.left(options_.chunkSize));
    session.socket->flush();
    // Capped at the queue's size, so the last, shorter chunk empties it exactly.
    session.output.remove(0, std::min<qsizetype>(options_.chunkSize, session.output.size()));
    if (!session.output.isEmpty())
        return;
    session.chunkTimer.stop();
    // A close asked for while bytes were queued happens once the queue is empty.
    if (session.closeAfterOutput)
        session.socket->disconnectFromHost();
}

void DeviceSimulator::closeWhenSent(Session& session) {
    // While output is queued, flushChunk disconnects once the queue is empty.
    session.closeAfterOutput = true;
    // Qt sends what it has buffered before it closes.
    if (session.output.isEmpty())
        session.socket->disconnectFromHost();
}

// A closed connection's session goes once the handlers on the stack have returned.
void DeviceSimulator::forget(QTcpSocket* socket) {
    // Queued, so the session and its socket are not destroyed while a handler of that socket is
    // still on the stack. The session is then erased by its socket pointer.
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            std::erase_if(sessions_, [socket](const auto& s) { return s->socket.get() == socket; });
        },
        Qt::QueuedConnection);
}
