// isolister l <image>
// Lists a disc image through the system's 7z program and writes the listing the
// ISO viewer reads to standard output (format in slt_listing.h). When 7z lists
// no entry and fails, nothing is written, its reason goes to standard error and
// the exit status is not 0; otherwise the exit status is 7z's own.

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>
#include <string>

#include "slt_listing.h"
#include "vantiro/core/child_process.h"

namespace {

using namespace vantiro::isolister;

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The system's 7z, never this program itself whatever PATH holds.
QString findSevenZip() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (found.isEmpty()) return {};
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (QFileInfo(found).canonicalFilePath() == self) return {};
    return found;
}

QString lastErrorLine(const QByteArray& errors) {
    const QList<QByteArray> lines = errors.split('\n');
    QString last;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        last = QString::fromUtf8(trimmed);
        if (trimmed.startsWith("ERROR")) return last;
    }
    return last;
}

class Listing {
public:
    explicit Listing(std::string imagePath) : imagePath_(std::move(imagePath)) {}

    void add(const SltEntry& entry) {
        if (entries_ == 0) writeOut(headerLines(imagePath_));
        ++entries_;
        if (entry.folder) {
            ++folders_;
        } else {
            ++files_;
            size_ += entry.size;
            packed_ += entry.packed;
        }
        writeOut(entryLine(entry));
    }

    void close() {
        if (entries_ == 0) writeOut(headerLines(imagePath_));
        writeOut(std::string(kRuleLine) + "\n");
        writeOut(totalsLine(size_, packed_, files_, folders_));
    }

    std::uint64_t entries() const { return entries_; }

private:
    std::string imagePath_;
    std::uint64_t entries_ = 0, files_ = 0, folders_ = 0, size_ = 0, packed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args.at(1) != QLatin1String("l")) {
        std::fputs("usage: isolister l <image file>\n", stderr);
        return 2;
    }
    const QString image = QFileInfo(args.at(2)).absoluteFilePath();
    const QString sevenZip = findSevenZip();
    if (sevenZip.isEmpty()) {
        std::fputs("isolister: the 7z program was not found\n", stderr);
        return 2;
    }

    QProcess lister;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // 7z gives every date in local time; with TZ unset the C library looks at
    // the zone file again for each one. Naming that same file reads it once.
    if (!environment.contains(QStringLiteral("TZ")))
        environment.insert(QStringLiteral("TZ"), QStringLiteral(":/etc/localtime"));
    lister.setProcessEnvironment(environment);
    lister.setReadChannel(QProcess::StandardOutput);
    vantiro::core::endWithThisProgram(lister);
    // "-spd": the name is a file name, never a wildcard; "--": never an option.
    lister.start(sevenZip, {QStringLiteral("l"), QStringLiteral("-ba"), QStringLiteral("-slt"),
                            QStringLiteral("-spd"), QStringLiteral("--"), image});
    if (!lister.waitForStarted(-1)) {
        std::fprintf(stderr, "isolister: %s\n", qPrintable(lister.errorString()));
        return 2;
    }

    Listing listing(image.toStdString());
    SltReader reader;
    SltEntry entry;
    auto drain = [&] {
        while (lister.canReadLine()) {
            QByteArray line = lister.readLine();
            if (line.endsWith('\n')) line.chop(1);
            if (reader.feed(std::string_view(line.constData(), std::size_t(line.size())), entry)) listing.add(entry);
        }
    };
    while (lister.state() != QProcess::NotRunning) {
        lister.waitForReadyRead(-1);
        drain();
    }
    drain();
    const QByteArray rest = lister.readAll();  // a last line without its line end
    if (!rest.isEmpty() && reader.feed(std::string_view(rest.constData(), std::size_t(rest.size())), entry))
        listing.add(entry);
    if (reader.finish(entry)) listing.add(entry);

    const bool crashed = lister.exitStatus() != QProcess::NormalExit;
    const int status = crashed ? 2 : lister.exitCode();
    if (listing.entries() == 0 && status != 0) {
        QString reason = lastErrorLine(lister.readAllStandardError());
        if (reason.isEmpty()) reason = QStringLiteral("7z could not list the image");
        std::fprintf(stderr, "isolister: %s\n", qPrintable(reason));
        return status;
    }
    listing.close();
    std::fflush(stdout);
    return status;
}
