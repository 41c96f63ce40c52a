#pragma once

#include "platform/xml/ConfigurationIdentity.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <vector>

// What one address of a scan gave.
struct ScanResult {
    QString address;
    quint16 port = 0;
    // Something accepted the connection on the port.
    bool answered = false;
    // It greeted with the device's password prompt: a converter.
    bool found = false;
    // With a password: who its configuration says it is.
    ConfigurationIdentity identity;
    // Why it is not a converter, or why its identity is missing ("no answer in time: ..."
    // when it may be a converter too slow for the time-out); empty: none.
    QString error;
};

// Finds converters on a range of addresses: at most MaxParallel connections at once,
// each given `timeoutMs` to connect and as long for each answer, counted from the
// question and not from the last byte: an address ends within two time-outs without
// a password and four with one. A converter greets with its password prompt on a line
// of its own (the conversation's exact-prompt rule). Without a password the scan
// disconnects at the prompt and sends nothing; with one it logs in, asks for the
// configuration, reads the device's identity and disconnects, changing nothing. A
// service may send 64 KiB before the prompt and as much after the login, and a
// configuration as large as the link takes. Reports each address that accepted a
// connection, as it ends, and then finishes.
class DeviceScan : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxParallel = 64;

    DeviceScan(std::vector<quint32> addresses, quint16 port, int timeoutMs, QByteArray password,
               QObject* parent = nullptr);
    ~DeviceScan() override;

    void start();
    int total() const { return int(total_); }
    int done() const { return done_; }

signals:
    void found(const ScanResult& result);
    void progressed(int done, int total);
    void finished();

private:
    class Probe;
    void startNext();
    void probeEnded(Probe* probe, const ScanResult& result);

    std::deque<quint32> waiting_;
    std::size_t total_;
    const quint16 port_;
    const int timeoutMs_;
    const QByteArray password_;
    int running_ = 0;
    int done_ = 0;
};
