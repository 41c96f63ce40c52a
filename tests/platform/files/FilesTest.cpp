// Files the program writes: whole or not at all, private, never through a planted link;
// files a user names: read only when regular and bounded.
#include "platform/Error.h"
#include "platform/files/AppendFile.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
    {
        const FileSizeLimit full(1024);
        try {
            WholeFile::write(target, QByteArray(8192, 'x'));
            ADD_FAILURE() << "the write did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nelze zapsat soubor %1: File too large").arg(target));
        }
    }
    EXPECT_EQ(contentOf(target), "old content");
    EXPECT_EQ(entries(), QStringList{"saved.xml"});

    try {
        WholeFile::write(path("no/such/folder/x.xml"), "x");
        ADD_FAILURE() << "the write did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nelze zapsat soubor %1: No such file or directory")
                                   .arg(path("no/such/folder/x.xml")));
    }
}

// A link or a FIFO planted at the name is replaced, never written through; a new
// file is private, one that existed keeps the mode its owner gave it.
TEST_F(FilesTest, PlantedLinksAndFifosAreReplacedAndModesKept) {
    const QString victim = path("victim");
    put(victim, "the operator's own file");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(path("temp.xm~")).constData()),
              0);
    WholeFile::write(path("temp.xm~"), "configuration");
    EXPECT_EQ(contentOf(victim), "the operator's own file");
    EXPECT_EQ(contentOf(path("temp.xm~")), "configuration");
    EXPECT_EQ(modeOf(path("temp.xm~")), 0600);

    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    WholeFile::write(path("fifo"), "no hang");
    EXPECT_EQ(contentOf(path("fifo")), "no hang");

    put(path("shared.xml"), "old");
    ASSERT_TRUE(QFile::setPermissions(path("shared.xml"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    WholeFile::write(path("shared.xml"), "new");
    EXPECT_EQ(modeOf(path("shared.xml")), 0640);

    // A name another writer took is never overwritten when asked so.
    EXPECT_THROW(WholeFile::write(path("shared.xml"), "other", WholeFile::Existing::Keep),
                 WholeFile::AlreadyExists);
    EXPECT_EQ(contentOf(path("shared.xml")), "new");
    WholeFile::write(path("fresh.xm"), "kept", WholeFile::Existing::Keep);
    EXPECT_EQ(contentOf(path("fresh.xm")), "kept");
    EXPECT_EQ(entries(),
              (QStringList{"fifo", "fresh.xm", "shared.xml", "temp.xm~", "victim"}));
}

TEST_F(FilesTest, FoldersAndLogsTheProgramCreatesArePrivate) {
    ASSERT_TRUE(QFile::setPermissions(directory.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::ExeOther));
    PrivateFolder::make(path("history/DEMO-1"));
    EXPECT_EQ(modeOf(path("history")), 0700);
    EXPECT_EQ(modeOf(path("history/DEMO-1")), 0700);
    EXPECT_EQ(modeOf(directory.path()), 0705) << "an existing folder keeps its mode";
    put(path("blocker"), "");
    EXPECT_THROW(PrivateFolder::make(path("blocker/x")), Error);

    QFile log;
    EXPECT_EQ(AppendFile::open(log, path("konfidor.log"), AppendFile::Start::Append), QString());
    log.write("line\n");
    log.close();
    EXPECT_EQ(modeOf(path("konfidor.log")), 0600);
    EXPECT_EQ(AppendFile::open(log, path("konfidor.log"), AppendFile::Start::Append), QString());
    log.write("more\n");
    log.close();
    EXPECT_EQ(contentOf(path("konfidor.log")), "line\nmore\n");
    EXPECT_EQ(AppendFile::open(log, path("missing/x.log"), AppendFile::Start::Empty),
              QStringLiteral("No such file or directory"));
}

// A file a user names is read only when it is a regular file of bounded size: a FIFO
// without a writer, a device that never ends and an oversized file are refused at
// once, each named with its cause.
TEST_F(FilesTest, UserNamedFilesAreReadOnlyWhenRegularAndBounded) {
    put(path("settings.txt"), "INFO.name=x\n");
    EXPECT_EQ(readBoundedRegularFile(path("settings.txt"), 12), "INFO.name=x\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const auto refusal = [](const QString& file, qint64 maxBytes) {
        try {
            readBoundedRegularFile(file, maxBytes);
        } catch (const Error& e) {
            return e.message();
        }
        return QStringLiteral("read");
    };
    EXPECT_EQ(
        refusal(path("fifo"), 100),
        QStringLiteral("Soubor %1 nelze přečíst: není to obyčejný soubor.").arg(path("fifo")));
    EXPECT_EQ(refusal(QStringLiteral("/dev/zero"), 100),
              QStringLiteral("Soubor /dev/zero nelze přečíst: není to obyčejný soubor."));
    EXPECT_EQ(refusal(path("settings.txt"), 11),
              QStringLiteral("Soubor %1 nelze přečíst: je větší než 11 bajtů.")
                  .arg(path("settings.txt")));
    EXPECT_TRUE(refusal(path("missing"), 100)
                    .startsWith(QStringLiteral("Soubor %1 nelze přečíst: ").arg(path("missing"))));
    // What the program reads back of its own may have been replaced by anything.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero")));
    put(path("large"), QByteArray(2049, 'x'));
    put(path("list"), "{}");
    for (const char* refused : {"fifo", "zero", "large", "missing"})
        EXPECT_EQ(readOwnFile(path(refused), 2048), std::nullopt) << refused;
    EXPECT_EQ(readOwnFile(path("list"), 2048), QByteArray("{}"));
}
