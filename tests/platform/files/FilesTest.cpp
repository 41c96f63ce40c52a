// Files the program writes: whole or not at all, private, never through a planted link;
// files a user names: read only when regular and bounded.
#include "platform/Error.h"
#include "platform/files/AppendFile.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"
#include "support/Wine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#include <aclapi.h>
#include <vector>
#endif

namespace {

QByteArray contentOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

#ifdef Q_OS_UNIX

int modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}

// Files larger than `bytes` cannot be written while it lives, as on a full disk: the
// write that crosses the limit fails with the system's own error.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

#else

// Whether `path` is the current user's alone: an access list that takes nothing from
// its folder and grants the user full control and nobody else anything. Wine keeps
// no list of its own: it gives the file the mode the list comes to (0600) and reads
// back the list that mode makes, the system's entry and the user's, unprotected.
bool userAlone(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(native.utf16()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    HANDLE token = nullptr;
    DWORD size = 0;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    const bool known = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    bool alone = known && list && (runningUnderWine() || (control & SE_DACL_PROTECTED));
    bool userHasAll = false;
    for (DWORD i = 0; alone && i < list->AceCount; ++i) {
        void* entry = nullptr;
        GetAce(list, i, &entry);
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            alone = false;
        else if (EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid))
            userHasAll = (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else
            alone = runningUnderWine() && IsWellKnownSid(sid, WinLocalSystemSid);
    }
    LocalFree(descriptor);
    return alone && userHasAll;
}

#endif

class FilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(directory.path()).filePath(name); }
    QStringList entries() const {
        return QDir(directory.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir directory;
};

} // namespace

// A write that fails halfway keeps the old file whole, names the file and the cause,
// and leaves nothing of its own behind.
TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const QString target = path("saved.xml");
    put(target, "old content");
#ifdef Q_OS_UNIX
    {
        const FileSizeLimit full(1024);
        try {
            WholeFile::write(target, QByteArray(8192, 'x'));
            ADD_FAILURE() << "the write did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nelze zapsat soubor %1: File too large").arg(target));
        }
    }
#endif
    EXPECT_EQ(contentOf(target), "old content");
    EXPECT_EQ(entries(), QStringList{"saved.xml"});

    const QString missing = path("no/such/folder/x.xml");
    try {
        WholeFile::write(missing, "x");
        ADD_FAILURE() << "the write did not fail";
    } catch (const Error& e) {
#ifdef Q_OS_WIN
        // The system's own words, which depend on its language.
        const QString named = QStringLiteral("Nelze zapsat soubor %1: ").arg(QDir::toNativeSeparators(missing));
        EXPECT_TRUE(e.message().startsWith(named) && e.message().size() > named.size() &&
                    !e.message().endsWith(QStringLiteral(" failed")))
            << e.message().toStdString();
#else
        EXPECT_EQ(e.message(),
                  QStringLiteral("Nelze zapsat soubor %1: No such file or directory").arg(missing));
#endif
    }
    // A write that succeeds replaces the old content and leaves nothing beside it.
    WholeFile::write(target, "new content");
    EXPECT_EQ(contentOf(target), "new content");
    EXPECT_EQ(entries(), QStringList{"saved.xml"});
}

// What stands at a name the program writes is never written through nor waited for:
// a link, a FIFO, a device or a folder there is refused, named with its cause, and
// left as it was, for a file written whole as for a log or a recording. A new file is
// private, one that existed keeps the mode its owner gave it.
TEST_F(FilesTest, PlantedLinksFifosAndDevicesAreRefusedAndModesKept) {
#ifdef Q_OS_UNIX
    const QString victim = path("victim");
    put(victim, "the operator's own file");
    ASSERT_TRUE(QFile::link(victim, path("temp.xm~")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    const std::pair<QString, QString> planted[] = {{path("temp.xm~"), "je to symbolický odkaz."},
                                                   {path("fifo"), "není to obyčejný soubor."},
                                                   {path("folder"), "není to obyčejný soubor."}};
    for (const auto& [name, cause] : planted) {
        try {
            WholeFile::write(name, "configuration");
            ADD_FAILURE() << "wrote " << name.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), WholeFile::failureText(name, cause));
        }
        for (const AppendFile::Start start : {AppendFile::Start::Append, AppendFile::Start::Empty}) {
            QFile log;
            EXPECT_EQ(AppendFile::open(log, name, start), cause) << name.toStdString();
            EXPECT_FALSE(log.isOpen());
        }
    }
    // A device only the system makes: opened for writing, it is refused all the same
    // (never replaced: the writer whole is not pointed at one here).
    QFile log;
    EXPECT_EQ(AppendFile::open(log, QStringLiteral("/dev/zero"), AppendFile::Start::Empty),
              QStringLiteral("není to obyčejný soubor."));
    EXPECT_EQ(contentOf(victim), "the operator's own file");
    EXPECT_TRUE(QFileInfo(path("temp.xm~")).isSymbolicLink());

    WholeFile::write(path("fresh.xml"), "configuration");
    EXPECT_EQ(modeOf(path("fresh.xml")), 0600);
    put(path("shared.xml"), "old");
    ASSERT_TRUE(QFile::setPermissions(path("shared.xml"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    WholeFile::write(path("shared.xml"), "new");
    EXPECT_EQ(modeOf(path("shared.xml")), 0640);
    // Another user's file planted at the name (a shared folder): neither replaced nor
    // appended to, and left as it was. Only root can give a file away here.
    if (::geteuid() == 0) {
        const QString theirs = path("theirs.xml");
        put(theirs, "theirs");
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        const QString cause = QStringLiteral("patří jinému uživateli.");
        try {
            WholeFile::write(theirs, "configuration");
            ADD_FAILURE() << "replaced another user's file";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), WholeFile::failureText(theirs, cause));
        }
        QFile theirLog;
        EXPECT_EQ(AppendFile::open(theirLog, theirs, AppendFile::Start::Append), cause);
        EXPECT_EQ(contentOf(theirs), "theirs");
        QFile::remove(theirs);
    }
#else
    // Windows has neither FIFOs nor mode bits (see AReplacedFileKeepsItsAttributes);
    // a new file's access list is the user's alone.
    WholeFile::write(path("temp.xm~"), "configuration");
    EXPECT_TRUE(userAlone(path("temp.xm~")));
    put(path("shared.xml"), "old");
    WholeFile::write(path("shared.xml"), "new");
    EXPECT_EQ(contentOf(path("shared.xml")), "new");
#endif

    // A name another writer took is never overwritten when asked so.
    EXPECT_THROW(WholeFile::write(path("shared.xml"), "other", WholeFile::Existing::Keep),
                 WholeFile::AlreadyExists);
    EXPECT_EQ(contentOf(path("shared.xml")), "new");
    WholeFile::write(path("fresh.xm"), "kept", WholeFile::Existing::Keep);
    EXPECT_EQ(contentOf(path("fresh.xm")), "kept");
#ifdef Q_OS_UNIX
    EXPECT_EQ(entries(), (QStringList{"fifo", "folder", "fresh.xm", "fresh.xml", "shared.xml",
                                      "temp.xm~", "victim"}));
#else
    EXPECT_TRUE(userAlone(path("fresh.xm")));
    EXPECT_EQ(entries(), (QStringList{"fresh.xm", "shared.xml", "temp.xm~"}));
#endif
}

#ifdef Q_OS_WIN
// What Windows keeps of a file beside its permissions, its attributes, stay with a
// file that is replaced (here: hidden), as its permissions (ACL) do.
TEST_F(FilesTest, AReplacedFileKeepsItsAttributes) {
    const QString file = path("shared.xml");
    const QString native = QDir::toNativeSeparators(file);
    const auto wide = reinterpret_cast<const wchar_t*>(native.utf16());
    put(file, "old");
    ASSERT_TRUE(SetFileAttributesW(wide, FILE_ATTRIBUTE_HIDDEN));
    if (runningUnderWine())
        GTEST_SKIP() << "Wine's ReplaceFileW gives the new file its own attributes, not the old one's";
    WholeFile::write(file, "new");
    EXPECT_EQ(contentOf(file), "new");
    EXPECT_TRUE(GetFileAttributesW(wide) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries(), QStringList{"shared.xml"});
}
#endif

TEST_F(FilesTest, FoldersAndLogsTheProgramCreatesArePrivate) {
#ifdef Q_OS_UNIX
    ASSERT_TRUE(QFile::setPermissions(directory.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::ExeOther));
#endif
    PrivateFolder::make(path("history/DEMO-1"));
    EXPECT_TRUE(QFileInfo(path("history/DEMO-1")).isDir());
#ifdef Q_OS_UNIX
    EXPECT_EQ(modeOf(path("history")), 0700);
    EXPECT_EQ(modeOf(path("history/DEMO-1")), 0700);
    EXPECT_EQ(modeOf(directory.path()), 0705) << "an existing folder keeps its mode";
#endif
    put(path("blocker"), "");
    EXPECT_THROW(PrivateFolder::make(path("blocker/x")), Error);

    QFile log;
    EXPECT_EQ(AppendFile::open(log, path("konfidor.log"), AppendFile::Start::Append), QString());
    log.write("line\n");
    log.close();
#ifdef Q_OS_UNIX
    EXPECT_EQ(modeOf(path("konfidor.log")), 0600);
#endif
    EXPECT_EQ(AppendFile::open(log, path("konfidor.log"), AppendFile::Start::Append), QString());
    log.write("more\n");
    log.close();
    EXPECT_EQ(contentOf(path("konfidor.log")), "line\nmore\n");
#ifdef Q_OS_UNIX
    EXPECT_EQ(AppendFile::open(log, path("missing/x.log"), AppendFile::Start::Empty),
              QStringLiteral("No such file or directory"));
#else
    EXPECT_FALSE(AppendFile::open(log, path("missing/x.log"), AppendFile::Start::Empty).isEmpty());
#endif
}

// A file a user names is read only when it is a regular file of bounded size: a FIFO
// without a writer (on Windows a folder), a device that never ends and an oversized
// file are refused at once, each named with its cause.
TEST_F(FilesTest, UserNamedFilesAreReadOnlyWhenRegularAndBounded) {
    put(path("settings.txt"), "INFO.name=x\n");
    EXPECT_EQ(readBoundedRegularFile(path("settings.txt"), 12), "INFO.name=x\n");
#ifdef Q_OS_UNIX
    const QString special = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    const QString device = QStringLiteral("/dev/zero");
    // What the program reads back of its own may have been replaced by anything.
    ASSERT_TRUE(QFile::link(device, path("zero")));
    const QStringList refusedOwn{"fifo", "zero", "large", "missing"};
#else
    const QString special = path("folder");
    ASSERT_TRUE(QDir().mkdir(special));
    const QString device = QStringLiteral("NUL");
    const QStringList refusedOwn{"folder", "large", "missing"};
#endif
    const auto refusal = [](const QString& file, qint64 maxBytes) {
        try {
            readBoundedRegularFile(file, maxBytes);
        } catch (const Error& e) {
            return e.message();
        }
        return QStringLiteral("read");
    };
    const auto refused = [](const QString& file, const char* cause) {
        return QStringLiteral("Soubor %1 nelze přečíst: %2")
            .arg(QDir::toNativeSeparators(file), QString::fromUtf8(cause));
    };
    EXPECT_EQ(refusal(special, 100), refused(special, "není to obyčejný soubor."));
#ifdef Q_OS_UNIX
    // A link is the name of another file: who planted it chose what is read.
    ASSERT_TRUE(QFile::link(path("settings.txt"), path("link")));
    EXPECT_EQ(refusal(path("link"), 100), refused(path("link"), "je to symbolický odkaz."));
    EXPECT_EQ(readBoundedRegularFile(path("link"), 100, Links::Follow), "INFO.name=x\n");
#endif
    EXPECT_EQ(refusal(device, 100), refused(device, "není to obyčejný soubor."));
    EXPECT_EQ(refusal(path("settings.txt"), 11),
              refused(path("settings.txt"), "je větší než 11 bajtů."));
    EXPECT_TRUE(refusal(path("missing"), 100).startsWith(refused(path("missing"), "")));
    put(path("large"), QByteArray(2049, 'x'));
    put(path("list"), "{}");
    for (const QString& name : refusedOwn)
        EXPECT_EQ(readOwnFile(path(name), 2048), std::nullopt) << name.toStdString();
    EXPECT_EQ(readOwnFile(path("list"), 2048), QByteArray("{}"));
}
