// The viewer's display model of images made by outside mastering programs
// and by our own writer, held against what outside readers list: the raw
// records of 7z and the directory listing of isoinfo. Paths, sizes and dates
// must agree entry for entry.
#include "iso_viewer_fixture.h"

#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_settings.h"
#include "vantiro/mastering/image_stream.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace vantiro::discimage::testing {
namespace {

// Files as "path" -> "date|time|size" (isoinfo: "date|size"), folders as paths.
struct Listed {
  // A QMap keeps its keys sorted, so two listings of the same files come out of lines() in the
  // same order, whatever order the reader printed them in.
  QMap<QString, QString> files;
  QSet<QString> folders;
};

// The viewer keeps runs of blanks in a name as one blank.
QString squeezed(const QString& path) {
  static const QRegularExpression blanks(" {2,}");
  return path.contains(QLatin1String("  ")) ? QString(path).replace(blanks, " ") : path;
}

Listed displayModel(const shell::DataBurnerForm* form) {
  Listed listed;
  for (const dvdenginex::ImageItem& item : form->dataImage()->items()) {
    if (item.IsFolder) {
      listed.folders.insert(item.ImagePath);
      continue;
    }
    // A file's display path carries three fields at its end: date, time and size. They are taken
    // from the back because a name may hold " | " itself: "/pipe | in name.txt" with its fields
    // splits into five pieces, and joining the two left over restores the name.
    QStringList pieces = item.ImagePath.split(" | ");
    // The declarators run from left to right, so the order size, time, date matters. A file item
    // must have at least these three fields, since takeLast needs a non-empty list.
    const QString size = pieces.takeLast(), time = pieces.takeLast(), date = pieces.takeLast();
    listed.files.insert(pieces.join(" | "), date + "|" + time + "|" + size);
  }
  return listed;
}

// 7z's own technical listing, with every folder that holds a listed file.
Listed sevenZipRecords(const QString& image) {
  QByteArray out;
  // The -slt listing gives each entry as "key = value" lines with a blank line between entries;
  // -ba drops the headers and -spd keeps 7z from reading wildcards in names. A failing run is
  // recorded and parsing goes on with whatever was printed.
  EXPECT_EQ(run("7z", {"l", "-slt", "-ba", "-spd", "--", image}, &out), 0);
  Listed listed;
  // Cuts the path at its last slash until nothing is left: "/Deep/empty.txt" adds "/Deep" and
  // stops. The path must start with a slash; without one lastIndexOf gives -1, left(-1) returns
  // the whole string and the loop would not end.
  const auto addParents = [&](QString path) {
    while ((path = path.left(path.lastIndexOf('/'))).size() > 0) listed.folders.insert(path);
  };
  QHash<QString, QString> record;
  // Turns the fields gathered so far into one entry. A block without a Path adds nothing, so
  // repeated blank lines and the last call after a finished block do no harm.
  const auto take = [&] {
    if (!record.contains("Path")) return;
    const QString path = squeezed("/" + record.value("Path"));
    addParents(path);
    if (record.value("Folder") == "+") {
      listed.folders.insert(path);
    } else {
      // "2010-01-02 18:05:00.00" becomes date "2010-01-02" and time "18:05:00", the fraction being
      // cut at the dot. An entry without a time gets "-" for both.
      const QString modified = record.value("Modified");
      const QString date = modified.isEmpty() ? "-" : modified.section(' ', 0, 0);
      const QString time = modified.isEmpty() ? "-" : modified.section(' ', 1, 1).section('.', 0, 0);
      listed.files.insert(path, date + "|" + time + "|" + record.value("Size"));
    }
    // Without this the next entry could inherit a field it lacks, such as Folder or Modified.
    record.clear();
  };
  for (const QString& line : QString::fromUtf8(out).split('\n')) {
    if (line.isEmpty()) {
      take();
      continue;
    }
    const qsizetype equals = line.indexOf(" = ");
    // The first " = " separates, so a value may hold another one. A line without it is taken as a
    // key followed by " =", and dropping two characters leaves the key with a null value.
    record.insert(equals < 0 ? line.chopped(2) : line.left(equals), equals < 0 ? QString() : line.mid(equals + 3));
  }
  take();
  return listed;
}

// isoinfo's listing of the Joliet tree (or the ISO 9660 one), dates without times.
Listed isoinfoListing(const QString& image, bool joliet) {
  QByteArray out;
  QStringList arguments = {"-l", "-i", image};
  if (joliet) arguments.prepend("-J");
  EXPECT_EQ(run("isoinfo", arguments, &out), 0);
  // The groups are type, size, month, day, year and name. The blank isoinfo prints after the name
  // is matched outside the last group, so it does not become part of the name.
  static const QRegularExpression entry(
      R"(^([d-])\S{9}\s+\d+\s+\d+\s+\d+\s+(\d+) (\w{3}) ([ \d]\d) (\d{4}) \[[ \d]+ \d+\]  (.*) $)");
  Listed listed;
  QString folder;
  // isoinfo knows no UTF-8: it writes Joliet names in Latin-1, "_" for the rest.
  for (const QString& line : QString::fromLatin1(out).split('\n')) {
    if (line.startsWith("Directory listing of ")) {
      // The prefix is 21 characters long. The folder keeps the slash at its end, which is why the
      // name is appended below without one.
      folder = line.mid(21);
      continue;
    }
    const QRegularExpressionMatch m = entry.match(line);
    if (!m.hasMatch() || m.captured(6) == "." || m.captured(6) == "..") continue;
    QString name = m.captured(6);
    if (!joliet) {
      // A plain ISO 9660 name ends in a version and has a dot even without an extension:
      // "NOEXT.;1" becomes "NOEXT." and then "NOEXT". The version has to go first, or the dot
      // would not be at the end.
      name.remove(QRegularExpression(";1$"));
      if (name.endsWith('.')) name.chop(1);
    }
    const QString path = squeezed(folder + name);
    if (m.captured(1) == "d") {
      listed.folders.insert(path);
    } else {
      // The C locale reads the English month names whatever the machine's language. The day is
      // trimmed because isoinfo pads it: "Jan", " 2" and "2010" give 2010-01-02.
      const QDate date = QLocale::c().toDate(m.captured(3) + " " + m.captured(4).trimmed() + " " + m.captured(5),
                                             "MMM d yyyy");
      listed.files.insert(path, date.toString(Qt::ISODate) + "|" + m.captured(2));
    }
  }
  return listed;
}

// Readable in a failure: "path=value", sorted.
QStringList lines(const QMap<QString, QString>& files) {
  QStringList out;
  for (auto it = files.cbegin(); it != files.cend(); ++it) out.append(it.key() + "=" + it.value());
  return out;
}

// A QSet has no fixed order, so the sort is what makes two equal sets compare equal as lists.
QStringList lines(const QSet<QString>& folders) {
  QStringList out(folders.cbegin(), folders.cend());
  out.sort();
  return out;
}

// A path as isoinfo can write it.
QString inLatin1(QString path) {
  // Works on UTF-16 units: "Ü" (U+00DC) stays and "€" (U+20AC) becomes "_". A character outside
  // the basic plane would become two.
  for (QChar& c : path) {
    if (c.unicode() > 0xff) c = QLatin1Char('_');
  }
  return path;
}

// The display model as isoinfo shows it: Latin-1 names, files without their times.
Listed asIsoinfoShowsIt(const Listed& model, const QString& ignoredFolder) {
  Listed out;
  for (auto it = model.files.cbegin(); it != model.files.cend(); ++it) {
    // The added slash limits the match to what lies inside the folder, so a sibling whose name
    // merely begins the same way is kept.
    if (!ignoredFolder.isEmpty() && it.key().startsWith(ignoredFolder + "/")) continue;
    const QStringList parts = it.value().split('|');
    // Parts 0 and 2 are date and size: "2010-01-02|18:05:00|6145" becomes "2010-01-02|6145".
    out.files.insert(inLatin1(it.key()), parts[0] + "|" + parts[2]);
  }
  for (const QString& folder : model.folders) {
    if (folder != ignoredFolder) out.folders.insert(inLatin1(folder));
  }
  return out;
}

class IsoViewerReadersTest : public IsoViewerTest {
 protected:
  // Names readers and command lines tend to get wrong.
  void makeAwkwardTree(const QString& folder) {
    makeFile(folder + "/plain.txt", "plain");
    makeFile(folder + "/With Spaces & (1).txt", QByteArray(5000, 's'));
    makeFile(folder + "/two  blanks.txt", "2");
    makeFile(folder + "/pipe | in name.txt", "p");
    makeFile(folder + "/\"quoted\" 'single'.txt", "q");
    makeFile(folder + "/$(x) `y`.txt", "$");
    makeFile(folder + QString::fromUtf8("/Ünïcödé ñame €.dat"), QByteArray(70000, 'u'));
    makeFile(folder + "/2010/01 Intro.txt", "i");
    // Three sectors of 2048 bytes and one byte more, 6145 in all, so a size rounded to whole
    // sectors would show as a difference.
    makeFile(folder + "/Deep/Deeper/Deepest/bottom.bin", QByteArray(2048 * 3 + 1, 'b'),
             QDateTime(QDate(2010, 1, 2), QTime(18, 5, 0), Qt::UTC));
    makeFile(folder + "/Deep/empty.txt", QByteArray());
  }

  // Drops the image on a fresh viewer and holds its display against the readers.
  void expectReadersAgree(const QString& image, std::optional<bool> isoinfoJoliet, const QString& ignoredFolder = {}) {
    SCOPED_TRACE(QFileInfo(image).fileName().toStdString());
    FormIsoViewer* form = openReady();
    form->addDroppedFiles({image});
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    const Listed model = displayModel(form);
    const Listed sevenZip = sevenZipRecords(image);
    // Two empty listings would agree, so an image that showed nothing must fail here.
    EXPECT_FALSE(model.files.isEmpty());
    EXPECT_EQ(lines(model.files), lines(sevenZip.files));
    EXPECT_EQ(lines(model.folders), lines(sevenZip.folders));
    if (isoinfoJoliet) {
      // 7z's view of the boot image (ignoredFolder) is no directory entry.
      const Listed shown = asIsoinfoShowsIt(model, ignoredFolder);
      const Listed outside = isoinfoListing(image, *isoinfoJoliet);
      EXPECT_EQ(lines(shown.files), lines(outside.files));
      EXPECT_EQ(lines(shown.folders), lines(outside.folders));
    }
    forms::forms().unload(form);
    // Deferred deletions otherwise wait for an event loop. Sending them now destroys objects
    // queued for deletion before the next image is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(IsoViewerReadersTest, ImagesOfXorrisoAndGenisoimageShowWhatTheReadersList) {
  makeAwkwardTree("tree");
  const QString longName = QString(99, 'L') + ".txt";  // 103 characters
  makeFile("long/" + longName, "long");
  // Also 103 characters, the most -joliet-long allows; ordinary Joliet names stop at 64.
  makeFile("long/sub/" + QString(98, 'M') + ".text", "long too");
  // This tree is read without Joliet or Rock Ridge, so its names are already upper case and short
  // enough for plain ISO 9660 to keep them unchanged.
  makeFile("plain/README.TXT", "read me");
  makeFile("plain/DOCS/A_FILE.TXT", QByteArray(3000, 'a'));
  makeFile("plain/NOEXT", "n");
  makeFile("boot/boot/boot.img", QByteArray(2048, '\0'));
  makeFile("boot/docs/a file.txt", "a");

  expectReadersAgree(makeImage("tree", "xorriso.iso", {"-J", "-R"}), true);
  expectReadersAgree(makeImage("long", "long.iso", {"-J", "-joliet-long", "-R"}), true);

  const auto genisoimage = [&](const QString& folder, const QString& name, QStringList options) {
    const QString image = QDir(work).filePath(name);
    QByteArray err;
    options = QStringList{"-quiet"} + options + QStringList{"-o", image, QDir(work).filePath(folder)};
    EXPECT_EQ(run("genisoimage", options, nullptr, &err), 0) << err.toStdString();
    return image;
  };
  expectReadersAgree(genisoimage("plain", "plain.iso", {}), false);
  expectReadersAgree(genisoimage("tree", "joliet.iso", {"-J"}), true);
  expectReadersAgree(genisoimage("tree", "udf.iso", {"-J", "-udf"}), true);
  expectReadersAgree(genisoimage("boot", "torito.iso", {"-J", "-b", "boot/boot.img", "-no-emul-boot"}), true, "/[BOOT]");
}

// Our own writer with one small source under 40,000 names (no tree on disk to make).
TEST_F(IsoViewerReadersTest, FortyThousandEntriesComeThroughWhole) {
  const std::string source = makeFile("one.dat", "12345").toStdString();
  mastering::Compilation compilation;
  // 40 folders of 999 files are 39,960 files, and with the folders themselves 40,000 entries.
  // Folder 7 and file 42 give "/folder 07/File 042.dat".
  for (int folder = 0; folder < 40; ++folder) {
    for (int file = 0; file < 999; ++file) {
      compilation.addFile(QString("/folder %1/File %2.dat").arg(folder, 2, 10, QChar('0')).arg(file, 3, 10, QChar('0'))
                              .toStdString(),
                          source);
    }
  }
  mastering::ImageSettings settings;
  settings.fileSystems = mastering::kIso9660 | mastering::kJoliet;
  mastering::ImageStream stream(compilation, settings);
  const QString image = QDir(work).filePath("many.iso");
  mastering::writeImageFile(stream, image.toStdString());
  expectReadersAgree(image, true);
}

// Our own writer, UDF only, with a sparse file of 5 GiB: sizes past 32 bits come out whole.
TEST_F(IsoViewerReadersTest, OurUdfImageWithAFiveGibFile) {
  // 5,368,709,120 bytes; cut to 32 bits it would read 1,073,741,824. The LL suffix keeps the shift
  // itself from overflowing an int.
  constexpr qint64 kBig = 5LL << 30;
  const QString big = makeFile("udf/video/huge.bin", {});
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(kBig));
    // The time is set after the resize, which would change it, and while the file is still open,
    // as setFileTime requires.
    file.setFileTime(QDateTime(QDate(2009, 7, 14), QTime(6, 26, 14), Qt::UTC), QFileDevice::FileModificationTime);
  }
  makeFile("udf/video/small.txt", "small");

  mastering::Compilation compilation;
  compilation.addTree(QDir(work).filePath("udf").toStdString(), "/");
  mastering::ImageSettings settings;
  settings.fileSystems = mastering::kUdf;
  mastering::ImageStream stream(compilation, settings);
  // Written sparse: blocks of zeros are skipped.
  const QString image = QDir(work).filePath("ours-udf.iso");
  // O_TRUNC matters beyond a clean start: the chunks skipped below must be holes that read as
  // zeros, not bytes of an older file.
  const int fd = ::open(image.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  constexpr std::uint32_t kChunk = 1024;
  std::vector<std::byte> buffer(std::size_t(kChunk) * mastering::ImageStream::blockSize());
  const std::vector<std::byte> zeros(buffer.size());
  const std::uint64_t total = stream.blockCount();
  for (std::uint64_t at = 0; at < total; at += kChunk) {
    // The last chunk may be short: 2,500 blocks are read as 1,024, 1,024 and 452.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, total - at));
    const std::size_t bytes = std::size_t(count) * mastering::ImageStream::blockSize();
    stream.read(at, count, buffer.data());
    if (std::memcmp(buffer.data(), zeros.data(), bytes) == 0) continue;
    // The explicit offset keeps each chunk in its place, since skipped chunks do not move a file
    // position.
    ASSERT_EQ(::pwrite(fd, buffer.data(), bytes, off_t(at * mastering::ImageStream::blockSize())), ssize_t(bytes));
  }
  // Gives the file its full length even when the last chunks were zeros and never written.
  ASSERT_EQ(::ftruncate(fd, off_t(total * mastering::ImageStream::blockSize())), 0);
  ::close(fd);

  // isoinfo reads no UDF, so only 7z is asked.
  expectReadersAgree(image, std::nullopt);
  FormIsoViewer* form = openReady();
  form->addDroppedFiles({image});
  showFolder(form, "/video");
  // 5 GiB is 5 * 1024 * 1024 = 5,242,880 KB.
  EXPECT_TRUE(rows(form).contains("huge.bin|5,242,880 KB|07/14/2009 06:26:14 AM")) << rows(form).join('\n').toStdString();
}

}  // namespace
}  // namespace vantiro::discimage::testing
