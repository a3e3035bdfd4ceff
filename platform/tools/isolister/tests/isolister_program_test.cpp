// The lister program against images made at test time by xorriso, judged by
// isoinfo and by what it must never do with odd file names.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Outcome of one child process; runProgram sets exitCode to -2 when the process crashed.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString binDir() { return QString::fromLocal8Bit(qgetenv("VANTIRO_BIN_DIR")); }

// Runs a program to its end and collects both output streams. `path` replaces PATH in the child's
// environment only, which lets a test decide which 7z the lister finds.
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& workDir = {},
               const QString& path = QString::fromLocal8Bit(qgetenv("PATH"))) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), path);
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(program, args);
    p.waitForFinished(60000);
    ProgramRun r;
    // Exit codes on Unix are 0 to 255, so -2 cannot be confused with a status the program chose
    // itself.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProgramRun lister(const QString& image, const QString& workDir = {}) {
    return runProgram(binDir() + "/isolister", {QStringLiteral("l"), image}, workDir);
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed ASSERT ends this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

void makeImage(const QString& tree, const QString& image) {
    // The image carries both Joliet and Rock Ridge names, so long, mixed-case and non-ASCII names
    // survive; the isoinfo comparison below reads the Rock Ridge ones.
    const ProgramRun r = runProgram(QStringLiteral("xorriso"),
                             {"-as", "mkisofs", "-J", "-R", "-joliet-long", "-o", image, tree});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
}

// The entry lines of a listing: folder paths get a trailing "/", files " <size>".
std::set<std::string> entriesOf(const QByteArray& listing) {
    std::set<std::string> out;
    const QList<QByteArray> lines = listing.split('\n');
    // The seven header lines are skipped by count, so a change in the header's length has to be
    // matched here.
    for (qsizetype i = 7; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        // Drops the closing rule and the empty piece that split leaves after the last line end.
        if (words.size() < 3 || words[0].startsWith("---")) continue;
        // The totals line, as in "3010 3010 4 files, 4 folders", has "files," as its fourth word.
        if (words.size() >= 4 && words[3] == "files,") continue;
        if (words[2].startsWith('/')) {
            // The path is cut from the raw line, not joined from words, so runs of blanks in names
            // survive. For "2009-07-14 06:26:14 /2010" the cut is at 10 + 8 + 2 = 20, where the
            // "/" stands.
            out.insert(lines[i].mid(words[0].size() + words[1].size() + 2).toStdString() + "/");
        } else {
            // Four words and the four blanks after them: in "- - 5 5 /a  b.txt" that is 4 + 4 = 8,
            // the index of the "/".
            const qsizetype skip = words[0].size() + words[1].size() + words[2].size() + words[3].size() + 4;
            out.insert(lines[i].mid(skip).toStdString() + " " + words[2].toStdString());
        }
    }
    return out;
}

}  // namespace

// Covers a folder named like a number, double blanks, shell characters, quotes, accented letters
// and a long name, then checks the same paths against a second, independent reader.
TEST(IsoLister, ListsEveryEntryAsIsoinfoSeesIt) {
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    QDir().mkpath(tree + "/2010/sub dir");
    QDir().mkpath(tree + "/01 Intro");
    QDir().mkpath(tree + "/émigré");
    writeFile(tree + "/2010/sub dir/a  b.txt", "hello");
    writeFile(tree + "/01 Intro/$(x) |q \"quoted\".txt", QByteArray(3000, 'x'));
    writeFile(tree + "/émigré/ü.txt", "1");
    writeFile(tree + "/" + QString(100, 'n') + ".txt", "long");
    const QString image = dir.filePath("t.iso");
    makeImage(tree, image);

    const ProgramRun r = lister(image);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const std::set<std::string> expected = {
        "/01 Intro/", "/01 Intro/$(x) |q \"quoted\".txt 3000", "/2010/", "/2010/sub dir/",
        "/2010/sub dir/a  b.txt 5", "/émigré/", "/émigré/ü.txt 1", "/" + std::string(100, 'n') + ".txt 4",
    };
    EXPECT_EQ(entriesOf(r.out), expected);
    // The sizes add up to 5 + 3000 + 1 + 4 = 3010, and the nested "sub dir" counts as the fourth
    // folder. The line ends on both sides make the match cover the entire line.
    EXPECT_TRUE(r.out.contains("\n3010 3010 4 files, 4 folders\n")) << r.out.constData();

    // The same paths as isoinfo reads from the Rock Ridge tree.
    const ProgramRun info = runProgram(QStringLiteral("isoinfo"), {"-R", "-f", "-i", image});
    ASSERT_EQ(info.exitCode, 0);
    std::set<std::string> isoinfoPaths;
    for (const QByteArray& line : info.out.split('\n'))
        if (!line.isEmpty()) isoinfoPaths.insert(line.toStdString());
    std::set<std::string> ourPaths;
    for (std::string e : expected) {
        // Turns an expected entry back into a bare path. The size is cut at the last blank,
        // because names contain blanks themselves: "/2010/sub dir/a  b.txt 5" becomes "/2010/sub
        // dir/a  b.txt".
        if (e.back() == '/') e.pop_back();
        else e = e.substr(0, e.rfind(' '));
        ourPaths.insert(e);
    }
    EXPECT_EQ(ourPaths, isoinfoPaths);
}

// Names that a wildcard match, an option parser or a shell would misread. Each image holds a file
// with its own number, so listing another image, or several at once, shows up in the entries.
TEST(IsoLister, OddImageNamesListOnlyThemselves) {
    QTemporaryDir dir;
    const QStringList names = {"a1.iso", "a?.iso", "*.iso", "-x.iso", "$(touch pwned).iso", "a;b&c.iso"};
    // All images exist before the first one is listed; otherwise "a?.iso" or "*.iso" would have no
    // neighbours to match by mistake.
    for (int i = 0; i < names.size(); ++i) {
        const QString tree = dir.filePath(QStringLiteral("tree%1").arg(i));
        QDir().mkpath(tree);
        writeFile(tree + QStringLiteral("/only%1.txt").arg(i), "x");
        makeImage(tree, dir.filePath(names[i]));
    }
    for (int i = 0; i < names.size(); ++i) {
        // Relative names too: the lister makes them absolute itself.
        const ProgramRun r = lister(names[i], dir.path());
        ASSERT_EQ(r.exitCode, 0) << names[i].toStdString() << r.err.constData();
        const std::set<std::string> expected = {QStringLiteral("/only%1.txt 1").arg(i).toStdString()};
        EXPECT_EQ(entriesOf(r.out), expected) << names[i].toStdString();
    }
    // A shell expanding the name would have created this file here, since the lister runs with
    // this directory as its working directory.
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(IsoLister, UnlistableInputsWriteNothingAndFail) {
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    QDir().mkpath(tree);
    writeFile(tree + "/f.bin", QByteArray(200000, 'f'));
    makeImage(tree, dir.filePath("whole.iso"));
    QFile whole(dir.filePath("whole.iso"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // 16 * 2048 = 32768 bytes are just the system area of an ISO 9660 image; the volume
    // descriptors start right after it.
    writeFile(dir.filePath("truncated.iso"), whole.read(16 * 2048));  // before the directory
    writeFile(dir.filePath("empty.iso"), {});
    writeFile(dir.filePath("zeros.iso"), QByteArray(65536, '\0'));
    QByteArray noise(65536, '\0');
    // A fixed formula instead of random numbers gives the same bytes in every run: 13 first, then
    // (7919 + 13) % 251 = 151.
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    writeFile(dir.filePath("random.iso"), noise);

    // For each input the status must not be 0, standard output must be empty so that no half
    // listing reaches a viewer, and standard error must name a reason.
    for (const char* name : {"empty.iso", "zeros.iso", "random.iso", "truncated.iso", "missing.iso"}) {
        const ProgramRun r = lister(dir.filePath(name));
        EXPECT_NE(r.exitCode, 0) << name;
        EXPECT_TRUE(r.out.isEmpty()) << name << r.out.constData();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << name;
    }
}

TEST(IsoLister, WithoutTheSystemListerItRefusesAndNeverRunsItself) {
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    QDir().mkpath(tree);
    writeFile(tree + "/f.txt", "x");
    makeImage(tree, dir.filePath("ok.iso"));
    // A PATH whose "7z" is the lister itself.
    QDir().mkpath(dir.filePath("fakebin"));
    // The link resolves to the lister's own canonical path, which is how the lister recognises
    // itself; running it would start the lister again.
    ASSERT_TRUE(QFile::link(binDir() + "/isolister", dir.filePath("fakebin/7z")));
    // The directory "nothing" is never created, so there the search finds no 7z at all.
    for (const QString& path : {dir.filePath("nothing"), dir.filePath("fakebin")}) {
        const ProgramRun r = runProgram(binDir() + "/isolister", {"l", dir.filePath("ok.iso")}, {}, path);
        EXPECT_NE(r.exitCode, 0) << path.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("7z")) << r.err.constData();
    }
    // "x" is not the one command the program knows, so it stops at the usage check before looking
    // for 7z.
    const ProgramRun usage = runProgram(binDir() + "/isolister", {"x", dir.filePath("ok.iso")});
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_TRUE(usage.out.isEmpty());
}
