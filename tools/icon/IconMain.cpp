// konfidor-icon DIR SIZE...: writes the program's icon as DIR/SIZE.png for each
// size, for the desktop's icon theme.
// konfidor-icon FILE.ico SIZE...: writes them all into one Windows icon file
// (each size a PNG image), for the Windows program and its Start menu entry.
// Runs at build time, without a display.
#include "app/ProgramIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>
#include <cstdio>

namespace {

QByteArray pngOf(int size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    programIconPixmap(size).save(&buffer, "PNG");
    return png;
}

template <typename T> void append(QByteArray& bytes, T value) {
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// The ICO container: a header, one directory entry per image, then the images.
QByteArray iconFile(const QStringList& sizes) {
    QByteArray header;
    QByteArray images;
    append<quint16>(header, 0);
    append<quint16>(header, 1); // an icon, not a cursor
    append<quint16>(header, quint16(sizes.size()));
    const int imagesStart = 6 + 16 * int(sizes.size());
    for (const QString& size : sizes) {
        const int pixels = size.toInt();
        const QByteArray png = pngOf(pixels);
        header.append(char(pixels >= 256 ? 0 : pixels)); // 0 stands for 256
        header.append(char(pixels >= 256 ? 0 : pixels));
        header.append(char(0)); // no palette
        header.append(char(0));
        append<quint16>(header, 1);  // colour planes
        append<quint16>(header, 32); // bits per pixel
        append<quint32>(header, quint32(png.size()));
        append<quint32>(header, quint32(imagesStart + images.size()));
        images += png;
    }
    return header + images;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: konfidor-icon DIR SIZE... | konfidor-icon FILE.ico SIZE...\n");
        return 2;
    }
    if (arguments[1].endsWith(QStringLiteral(".ico"))) {
        QFile file(arguments[1]);
        if (!file.open(QIODevice::WriteOnly) || file.write(iconFile(arguments.mid(2))) < 0 ||
            !file.flush()) {
            std::fprintf(stderr, "konfidor-icon: cannot write %s\n", qPrintable(arguments[1]));
            return 1;
        }
        return 0;
    }
    const QDir directory(arguments[1]);
    for (const QString& size : arguments.mid(2)) {
        const QString file = directory.filePath(size + QStringLiteral(".png"));
        if (!programIconPixmap(size.toInt()).save(file, "PNG")) {
            std::fprintf(stderr, "konfidor-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
