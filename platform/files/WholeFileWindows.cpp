// Windows: the same steps with the system's own calls. A new file is the user's
// alone, as 0600 makes it on Linux: its access list grants the user full control
// and nobody else anything, and takes nothing from its folder, which may be one
// that others read (C:\Users\Public, a share). A file that is replaced keeps its
// own permissions, which ReplaceFileW carries over.
#include "platform/files/WholeFile.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"
#include "platform/files/FolderSync.h"
#include "platform/files/NamedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <string>
#include <vector>
#include <windows.h>
#include <sddl.h>

namespace WholeFile {
namespace {

const wchar_t* wide(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Whether `path` is a plain file of its own: not missing, not a folder, not a
// link or junction someone placed at the name.
bool isPlainFile(const QString& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The security of a file for the current user alone: an access list, protected from
// what the folder would pass on, with one entry granting the user full control.
// Empty, with the system's error set, when the user or the list cannot be had.
class OwnerOnly {
public:
    OwnerOnly() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> user(size);
        wchar_t* sid = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
            const std::wstring list = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            LocalFree(sid);
            ConvertStringSecurityDescriptorToSecurityDescriptorW(list.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr);
        }
        const DWORD error = GetLastError();
        CloseHandle(token);
        SetLastError(error);
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~OwnerOnly() {
        if (descriptor_)
            LocalFree(descriptor_);
    }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// The temporary file beside the target, the user's alone; removed unless it was
// given the name.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target) {
        OwnerOnly security;
        if (!security.attributes())
            return;
        const QFileInfo info(target);
        const QDir folder(info.absolutePath());
        // CREATE_NEW never opens a file, or a link, that is already there.
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = QDir::toNativeSeparators(folder.filePath(
                u'.' + info.fileName() + u'.' +
                QString::number(QRandomGenerator::global()->generate(), 36)));
            handle_ = CreateFileW(wide(path_), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        exists_ = handle_ != INVALID_HANDLE_VALUE;
    }
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        if (exists_ && !named_)
            DeleteFileW(wide(path_));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return exists_; }
    const QString& path() const { return path_; }

    bool writeAll(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
            DWORD written = 0;
            if (!WriteFile(handle_, data, chunk, &written, nullptr))
                return false;
            if (written == 0) {
                SetLastError(ERROR_DISK_FULL);
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }
    // Flushed to the disk and closed: a full disk that a delayed write meets shows here.
    bool commit() {
        if (!FlushFileBuffers(handle_))
            return false;
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }
    void named() { named_ = true; }

private:
    QString path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool exists_ = false;
    bool named_ = false;
};

} // namespace

void write(const QString& fileName, const QByteArray& bytes, Existing existing) {
    const auto fail = [&](const char* call) {
        throw Error(failureText(fileName, lastFileFailure(call)));
    };
    const QString target = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // Only a regular file is replaced: a link, a FIFO or a device at the name is
    // someone else's, and a name kept (Existing::Keep) is never replaced anyway.
    if (existing == Existing::Replace)
        refuseUnfitName(fileName);
    TemporaryFile temporary(fileName);
    if (!temporary.created())
        fail("CreateFile");
    if (!temporary.writeAll(bytes) || !temporary.commit())
        fail("WriteFile");
    if (existing == Existing::Keep) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails rather than replace:
        // the name a concurrent writer took stays its.
        if (!MoveFileExW(wide(temporary.path()), wide(target), MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
                throw AlreadyExists{};
            fail("MoveFileEx");
        }
    } else if (isPlainFile(target)) {
        // The old file's permissions and attributes stay with the name.
        if (!ReplaceFileW(wide(target), wide(temporary.path()), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            // This failure has removed the old file already: the new one must take
            // the name now, or the name would be left empty.
            if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                !MoveFileExW(wide(temporary.path()), wide(target),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                fail("ReplaceFile");
        }
    } else if (!MoveFileExW(wide(temporary.path()), wide(target),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A link at the name is replaced itself, never written through.
        fail("MoveFileEx");
    }
    temporary.named();
    // The new name is on the disk only with its folder: a move can be written
    // through, a replace cannot.
    if (const QString cause = FolderSync::sync(QFileInfo(fileName).absolutePath());
        !cause.isEmpty())
        throw Error(failureText(fileName, cause));
}

} // namespace WholeFile
