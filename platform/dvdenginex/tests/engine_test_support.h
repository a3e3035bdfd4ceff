/*
 * Records the signals of a DVDEngineX as lines of text that a test can compare in order, and gives
 * tests a bounded wait for a running job. EventLog connects in its constructor, before the job
 * starts, and each handler appends to the shared `lines`. Two signals ask a question through a
 * bool reference, which the log answers from its public flags, so a test sets those flags before
 * the question can come.
 */
#pragma once

#include "vantiro/dvdenginex/dvd_engine_x.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Readable strings in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vantiro::dvdenginex::testing {

// Records every event of an engine as one line of text, in order.
class EventLog {
 public:
  // The handlers capture `this` and the connections name no receiver object, so they last as long
  // as the engine: the log must stay alive and in place while the engine can emit. They run
  // directly inside the emit, which is how an answer written to a bool reference reaches the
  // engine.
  explicit EventLog(DVDEngineX& engine) {
    QObject::connect(&engine, &DVDEngineX::Progress, [this](int total, int track, int trackPercent, int status) {
      lines << QString("Progress %1 %2 %3 %4").arg(total).arg(track).arg(trackPercent).arg(status);
    });
    QObject::connect(&engine, &DVDEngineX::FileWarning, [this](const FileProblemInfo& p, bool& goOn) {
      // The path goes in last, so a "%1" within a file name is not taken for a placeholder.
      lines << QString("FileWarning %1 %2").arg(p.Code).arg(p.FilePath);
      goOn = continueAfterWarning;
    });
    QObject::connect(&engine, &DVDEngineX::TrackReading, [this](int track, long number, const QString& text) {
      lines << QString("TrackReading %1 %2 %3").arg(track).arg(number).arg(text);
    });
    QObject::connect(&engine, &DVDEngineX::ErrorOccurred, [this](const EngineError& e) {
      lines << QString("ErrorOccurred %1 %2").arg(e.Kind).arg(e.Message);
    });
    QObject::connect(&engine, &DVDEngineX::VerifyStarted, [this](int n) { lines << QString("VerifyStarted %1").arg(n); });
    QObject::connect(&engine, &DVDEngineX::VerifyItem, [this](const ImageItem& item, int result, int c, int t) {
      lines << QString("VerifyItem %1 %2 %3/%4").arg(item.ImagePath).arg(result).arg(c).arg(t);
    });
    QObject::connect(&engine, &DVDEngineX::VerifyFinished, [this](int v, int m) {
      lines << QString("VerifyFinished %1 %2").arg(v).arg(m);
    });
    QObject::connect(&engine, &DVDEngineX::FolderAdded, [this](const ImageItem& i) { lines << "FolderAdded " + i.ImagePath; });
    QObject::connect(&engine, &DVDEngineX::ItemRemoved, [this](const ImageItem& i) { lines << "ItemRemoved " + i.ImagePath; });
    QObject::connect(&engine, &DVDEngineX::ItemRenamed, [this](const ImageItem& i) {
      lines << "ItemRenamed " + i.PreviousPath + " -> " + i.ImagePath;
    });
    QObject::connect(&engine, &DVDEngineX::FileListed, [this](const ImageItem& i) {
      lines << QString("FileListed %1 %2").arg(i.ImagePath).arg(i.Size);
    });
    QObject::connect(&engine, &DVDEngineX::ConfirmRequest, [this](const QString&, bool& answer) {
      lines << "ConfirmRequest";
      answer = confirmAnswer;
    });
    QObject::connect(&engine, &DVDEngineX::ImageCleared, [this] { lines << "ImageCleared"; });
    QObject::connect(&engine, &DVDEngineX::EraseProgress, [this](int status, int percent) {
      lines << QString("EraseProgress %1 %2").arg(status).arg(percent);
    });
    QObject::connect(&engine, &DVDEngineX::DeviceErrorRaised, [this](const DeviceErrorInfo& e) {
      lines << QString("DeviceErrorRaised %1 %2").arg(e.Code).arg(e.ErrorText);
    });
  }

  // Empties the log as it returns it, so the next call holds just the events that came in between.
  QStringList take() {
    QStringList taken = lines;
    lines.clear();
    return taken;
  }
  // Leaves the log as it is. The prefix is read as a regular expression: "Verify" picks
  // VerifyStarted, VerifyItem and VerifyFinished lines alike.
  QStringList starting(const QString& prefix) const { return lines.filter(QRegularExpression("^" + prefix)); }

  QStringList lines;
  bool continueAfterWarning = true;
  bool confirmAnswer = true;
};

// Runs the event loop until the engine's job is over (or a few seconds pass).
inline bool waitForJobEnd(DVDEngineX& engine, int timeoutMs = 5000) {
  // True at once when no job is running, so call it after the start; false means the time ran out.
  return QTest::qWaitFor([&] { return !engine.isJobRunning(); }, timeoutMs);
}

}  // namespace vantiro::dvdenginex::testing
