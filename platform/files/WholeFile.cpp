#include "platform/files/WholeFile.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"
#include "platform/files/FolderSync.h"
#include "platform/files/NamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace WholeFile {

QString failureText(const QString& fileName, const QString& cause) {
    return QStringLiteral("Nelze zapsat soubor %1: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

void refuseUnfitName(const QString& fileName) {
    if (const QString refused = NamedFile::refusal(fileName, NamedFile::Kind::File);
        !refused.isEmpty())
        throw Error(failureText(fileName, refused));
}

#ifdef Q_OS_UNIX

namespace {

// The temporary file beside the target; removed unless it was given the name.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target) {
        const QFileInfo info(target);
        path_ = QFile::encodeName(
            QDir(info.absolutePath()).filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC); // 0600, never an existing file
        exists_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (exists_ && !named_)
            ::unlink(path_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return exists_; }
    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }

    bool writeAll(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (written == 0)
                    errno = ENOSPC;
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }
    // Flushed to the disk and closed: a full disk that a delayed write meets shows here.
    bool commit() {
        if (::fsync(fd_) != 0)
            return false;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void named() { named_ = true; }

private:
    QByteArray path_;
    int fd_ = -1;
    bool exists_ = false;
    bool named_ = false;
};

} // namespace

void write(const QString& fileName, const QByteArray& bytes, Existing existing) {
    const auto fail = [&](const char* call) {
        throw Error(failureText(fileName, lastFileFailure(call)));
    };
    const QByteArray target = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    // Only a regular file is replaced: a link, a FIFO or a device at the name is
    // someone else's, and a name kept (Existing::Keep) is never replaced anyway.
    if (existing == Existing::Replace)
        refuseUnfitName(fileName);
    TemporaryFile temporary(fileName);
    if (!temporary.created())
        fail("mkstemp");
    // A regular file of ours that is there keeps its permissions; anything else at
    // the name (a link, a FIFO) is no file of ours to take them from, and another
    // user's file (planted in a shared folder) is not ours to replace.
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (existing == Existing::Replace && old.st_uid != ::geteuid())
            throw Error(failureText(fileName, NamedFile::foreignOwnerReason()));
        ::fchmod(temporary.fd(), old.st_mode & 07777);
    }
    if (!temporary.writeAll(bytes) || !temporary.commit())
        fail("write");
    if (existing == Existing::Keep) {
        // link() fails rather than replace: the name a concurrent writer took stays its.
        if (::link(temporary.path().constData(), target.constData()) != 0) {
            if (errno == EEXIST)
                throw AlreadyExists{};
            fail("link");
        }
        ::unlink(temporary.path().constData());
    } else if (::rename(temporary.path().constData(), target.constData()) != 0) {
        fail("rename");
    }
    temporary.named();
    // The new name is on the disk only with its folder.
    if (const QString cause = FolderSync::sync(QFileInfo(fileName).absolutePath());
        !cause.isEmpty())
        throw Error(failureText(fileName, cause));
}

#endif // Windows: WholeFileWindows.cpp

} // namespace WholeFile
