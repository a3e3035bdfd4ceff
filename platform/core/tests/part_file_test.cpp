#include "vantiro/core/part_file.h"

#include "vantiro/core/temp_root.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "vantiro/testing/sandbox.h"

#include <climits>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantiro::core;

namespace {

QByteArray bytesOf(const QString& name) { return QFile::encodeName(name); }

// Output names of every length class that matters, each legal (at most 255
// bytes): short, just below and at the limit, and multi-byte UTF-8 whose
// cut must fall between characters.
struct NameCase {
  const char* label;
  QString name;
};

QList<NameCase> nameCases() {
  const QString eAcute = QString::fromUtf8("\xc3\xa9");    // 2 bytes
  const QString han = QString::fromUtf8("\xe6\xbc\xa2");   // 3 bytes
  const QString note = QString::fromUtf8("\xf0\x9d\x84\x9e");  // 4 bytes, a surrogate pair in UTF-16
  return {
      {"short", "clip.avi"},
      {"fits exactly with the suffix", QString(242, 'a')},
      {"one byte too long for the suffix", QString(243, 'a')},
      {"239 letters and .mp4", QString(239, 'y') + ".avi"},
      {"255 bytes", QString(251, 'z') + ".mp3"},
      {"two-byte letters, 255 bytes", QString(1, 'x') + eAcute.repeated(125) + ".wav"},
      {"three-byte letters, 255 bytes", han.repeated(83) + "xy.mp4"},
      {"four-byte letters, 253 bytes", note.repeated(62) + "a.mp3"},
  };
}

class PartFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    out_ = vantiro::testing::sandboxPath() + "/out";
    ASSERT_TRUE(QDir().mkpath(out_));
  }

  QStringList files() const { return QDir(out_).entryList(QDir::Files | QDir::Hidden); }
  QStringList records() const {
    return QDir(tempRootPath() + "/.part-files").entryList(QDir::Files | QDir::Hidden);
  }
  static void put(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

  QString out_;
};

// Another run of the program: it makes a part file for `target`, writes into
// it and waits to be killed. Returns its pid and the part file's path.
std::pair<pid_t, QString> startOwner(const QString& target) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, {}};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    PartFile part(target);
    if (!part.create() || ::write(part.fd(), "half", 4) != 4) ::_exit(1);
    const QByteArray path = QFile::encodeName(part.path()) + '\n';
    if (::write(pipeFds[1], path.constData(), size_t(path.size())) != path.size()) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  QByteArray path;
  char c = 0;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(pipeFds[0]);
  return {pid, QFile::decodeName(path)};
}

void killOwner(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

ino_t inodeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

TEST_F(PartFileTest, NamesStayWithinTheLimitAndKeepWholeCharacters) {
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.label);
    ASSERT_LE(bytesOf(c.name).size(), NAME_MAX);
    const QString part = partFileName(c.name, "Ab12Cd", NAME_MAX);
    const QByteArray bytes = bytesOf(part);
    EXPECT_LE(bytes.size(), NAME_MAX);
    EXPECT_EQ(QFile::decodeName(bytes), part) << "the cut splits no character";
    EXPECT_FALSE(part.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(part.endsWith(".Ab12Cd.part"));
    const QString stem = part.mid(1, part.size() - 13);
    EXPECT_TRUE(c.name.startsWith(stem));
    if (bytesOf(c.name).size() + 13 <= NAME_MAX) {
      EXPECT_EQ(part, '.' + c.name + ".Ab12Cd.part");
    } else {
      EXPECT_GE(bytes.size(), NAME_MAX - 3) << "no more is cut than needed";
    }
  }
  // A smaller limit of another file system is kept as well.
  EXPECT_EQ(partFileName(QString(200, 'q'), "Ab12Cd", 143), '.' + QString(130, 'q') + ".Ab12Cd.part");
}

TEST_F(PartFileTest, TellsItsOwnPartFilesFromTheUsersFiles) {
  const QString target = out_ + '/' + QString(239, 'y') + ".avi";
  const QString own = partFileName(QFileInfo(target).fileName(), "Zz09aB", NAME_MAX);
  EXPECT_TRUE(isPartFileOf(own, target));
  EXPECT_TRUE(isPartFileOf(".clip.avi.Ab12Cd.part", out_ + "/clip.avi"));
  for (const char* other : {".clip.avi.Ab12Cd.part.txt", "clip.avi.Ab12Cd.part", ".clip.avi.Ab-2Cd.part",
                            ".clip.avi.Ab12C.part", ".clip.av.Ab12Cd.part", ".clip.avi.x.Ab12Cd.part"}) {
    EXPECT_FALSE(isPartFileOf(other, out_ + "/clip.avi")) << other;
  }
}

TEST_F(PartFileTest, EveryLegalNameIsWrittenAndPutInPlaceOnlyOnCommit) {
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.label);
    const QString target = out_ + '/' + c.name;
    {
      PartFile part(target);
      QString error;
      ASSERT_TRUE(part.create(&error)) << error.toStdString();
      EXPECT_TRUE(isPartFileOf(QFileInfo(part.path()).fileName(), target));
      EXPECT_EQ(::write(part.fd(), "whole", 5), 5);
      EXPECT_FALSE(QFileInfo::exists(target)) << "nothing under the output's name before the commit";
      EXPECT_EQ(records().size(), 1);
      ASSERT_TRUE(part.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(contents(target), "whole");
    EXPECT_EQ(files(), QStringList{c.name}) << "no part file left";
    EXPECT_TRUE(records().isEmpty());
    QFile::remove(target);
  }
}

// A program that writes the part file shows control characters of its name
// otherwise (as '?', or breaking the line at a line break), so the part
// file's name holds none: each is '_'. The output still gets its own name.
TEST_F(PartFileTest, PartFileNamesHoldNoControlCharacters) {
  const struct {
    const char* label;
    QString name;
    QString partName;
  } cases[] = {
      {"line break", "a\nb.wav", ".a_b.wav.Ab12Cd.part"},
      {"ESC", "e\x1b" "f.wav", ".e_f.wav.Ab12Cd.part"},
      {"0x01", "c\x01" "d.wav", ".c_d.wav.Ab12Cd.part"},
      {"tab, CR, DEL, C1", QString::fromUtf8("t\tr\r\x7f\xc2\x85.wav"), ".t_r___.wav.Ab12Cd.part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(partFileName(c.name, "Ab12Cd", NAME_MAX), c.partName);
    const QString target = out_ + '/' + c.name;
    EXPECT_TRUE(isPartFileOf(c.partName, target));
    PartFile part(target);
    QString error;
    ASSERT_TRUE(part.create(&error)) << error.toStdString();
    const QString made = QFileInfo(part.path()).fileName();
    EXPECT_TRUE(isPartFileOf(made, target));
    EXPECT_TRUE(made.startsWith(c.partName.chopped(12))) << made.toStdString();
    EXPECT_EQ(::write(part.fd(), "whole", 5), 5);
    ASSERT_TRUE(part.commit(&error)) << error.toStdString();
    EXPECT_EQ(contents(target), "whole");
    EXPECT_EQ(files(), QStringList{c.name});
    QFile::remove(target);
  }
}

TEST_F(PartFileTest, AFailedJobLeavesTheOldOutputAndNoPartFile) {
  const QString target = out_ + '/' + QString(251, 'z') + ".mp3";
  put(target, "old");
  {
    PartFile removed(target);
    ASSERT_TRUE(removed.create());
    EXPECT_EQ(::write(removed.fd(), "new", 3), 3);
    removed.remove();
    PartFile dropped(target);  // never committed: going out of scope removes it
    ASSERT_TRUE(dropped.create());
    EXPECT_EQ(files().size(), 2);
  }
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(files(), QStringList{QFileInfo(target).fileName()});
  EXPECT_TRUE(records().isEmpty());
}

TEST_F(PartFileTest, AStartRemovesOnlyThePartFilesOfKilledRuns) {
  const QString eAcute = QString::fromUtf8("\xc3\xa9");
  const auto [killed, killedPart] = startOwner(out_ + '/' + eAcute.repeated(120) + ".avi");
  const auto [replaced, replacedPart] = startOwner(out_ + "/replaced.avi");
  const auto [alive, alivePart] = startOwner(out_ + "/alive.avi");
  ASSERT_GT(killed, 0);
  ASSERT_GT(replaced, 0);
  ASSERT_GT(alive, 0);
  ASSERT_TRUE(QFileInfo::exists(killedPart) && QFileInfo::exists(replacedPart) && QFileInfo::exists(alivePart));
  killOwner(killed);
  killOwner(replaced);
  // The user's own file takes the recorded name: it is another file now.
  const ino_t recorded = inodeOf(replacedPart);
  put(out_ + "/mine", "user's");
  ASSERT_TRUE(::rename(QFile::encodeName(out_ + "/mine").constData(), QFile::encodeName(replacedPart).constData()) ==
              0);
  ASSERT_NE(inodeOf(replacedPart), recorded);
  // A file named like a part file that no run recorded.
  const QString lookalike = out_ + "/.clip.avi.Ab12Cd.part";
  put(lookalike, "user's");

  removeLeftoverPartFiles();
  EXPECT_FALSE(QFileInfo::exists(killedPart));
  EXPECT_EQ(contents(replacedPart), "user's");
  EXPECT_EQ(contents(alivePart), "half") << "a run still going keeps its part file";
  EXPECT_EQ(contents(lookalike), "user's");
  EXPECT_EQ(records().size(), 1);

  killOwner(alive);
  removeLeftoverPartFiles();
  EXPECT_FALSE(QFileInfo::exists(alivePart));
  EXPECT_TRUE(records().isEmpty());
  EXPECT_EQ(files(), (QStringList{QFileInfo(lookalike).fileName(), QFileInfo(replacedPart).fileName()}));
}

// A run killed while writing onto a disk that is then unplugged, or into a
// folder then moved away: its record waits while the folder cannot be read,
// and the first start after the folder is back settles it.
TEST_F(PartFileTest, ARecordWaitsUntilItsFolderCanBeReadAgain) {
  const QString disk = out_ + "/disk";
  const QString folder = disk + "/videos";
  struct Case {
    const char* label;
    QString away;            // what goes: the part file's own folder, or the disk above it
    bool removedMeanwhile;   // the user removed the part file while the folder was away
  };
  const Case cases[] = {
      {"the folder moved away and back", folder, false},
      {"the disk unplugged and plugged in again", disk, false},
      {"the part file removed while the disk was away", disk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto [owner, part] = startOwner(folder + "/clip.avi");
    ASSERT_GT(owner, 0);
    killOwner(owner);
    ASSERT_TRUE(QFileInfo::exists(part));
    const QByteArray away = QFile::encodeName(c.away);
    const QByteArray parked = QFile::encodeName(out_ + "/parked");
    ASSERT_EQ(::rename(away.constData(), parked.constData()), 0);

    removeLeftoverPartFiles();
    EXPECT_EQ(records().size(), 1) << "kept while the folder cannot be read";

    ASSERT_EQ(::rename(parked.constData(), away.constData()), 0);
    if (c.removedMeanwhile) {
      ASSERT_TRUE(QFile::remove(part));
    } else {
      EXPECT_EQ(contents(part), "half");
    }
    removeLeftoverPartFiles();
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(records().isEmpty()) << "settled once the folder is back";
    ASSERT_TRUE(QDir(disk).removeRecursively());
  }
}
