/*
 * Checks that engine events reach the GUI thread in order and stop at a job's first final status,
 * however badly the back end behaves. CarelessBackend floods the engine from its own thread and
 * keeps reporting after the end. Each test starts a job, waits for its end, joins the worker so
 * that every late event has been sent, waits a little longer and then compares the log.
 */
#include "engine_test_support.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QEventLoop>
#include <QTimer>
#include <thread>

using namespace vantiro::dvdenginex;
using vantiro::dvdenginex::testing::EventLog;
using vantiro::dvdenginex::testing::waitForJobEnd;

namespace {

// A careless back end: reports from its own thread, many events quickly, a
// second final status and more after it, and verify events nobody asked for.
class CarelessBackend : public EngineBackend {
 public:
  // Destroying a std::thread that is still joinable terminates the program, so the worker is
  // joined first.
  ~CarelessBackend() override { shutdown(); }
  bool initialize() override { return true; }
  QList<DeviceDescription> devices() const override {
    DeviceDescription d;
    d.letter = "D";
    d.displayName = "D: CARELESS";
    d.isWriter = true;
    return {d};
  }
  MediumState readMedium(int) override { return {}; }
  void eject(int) override {}
  std::optional<ImageContents> readImageFile(const QString&, long) override { return std::nullopt; }
  std::optional<ImageContents> readLastSession(int) override { return std::nullopt; }
  bool startDataWrite(const DataWriteRequest&, std::shared_ptr<EngineEvents> events) override {
    // Assigning to a joinable std::thread also terminates, so an earlier worker is joined before a
    // new one starts. The lambda copies the shared_ptr, which keeps the event sink alive as long
    // as the thread needs it.
    shutdown();
    worker = std::thread([events] {
      for (int i = 0; i < 500; ++i) events->progress(i / 5, 1, i % 100, ProgressStatus::Writing);
      events->errorOccurred({});
      events->verifyStarted(1);
      // The first final status; whatever follows must be dropped.
      events->progress(100, 1, 100, ProgressStatus::Complete);
      events->progress(100, 1, 100, ProgressStatus::Failed);
      events->trackReading(1, 2, "late");
      events->progress(100, 1, 100, ProgressStatus::Writing);
    });
    return true;
  }
  bool startAudioWrite(const AudioWriteRequest&, std::shared_ptr<EngineEvents>) override { return false; }
  bool startErase(const EraseRequest&, std::shared_ptr<EngineEvents> events) override {
    shutdown();
    worker = std::thread([events] {
      events->eraseProgress(EraseStatus::Started, 0);
      events->eraseProgress(EraseStatus::Error, 0);
      events->eraseProgress(EraseStatus::Complete, 100);
    });
    return true;
  }
  void abort() override {}
  void shutdown() override {
    // False before the first job and after a join, so repeated calls do no harm.
    if (worker.joinable()) worker.join();
  }
  std::thread worker;
};

}  // namespace

TEST(EventDelivery, InOrderOnTheGuiThreadAndNothingAfterTheFinalStatus) {
  DVDEngineX engine(std::make_unique<CarelessBackend>());
  EventLog log(engine);
  bool allOnGuiThread = true;
  // A connection without a context object runs the lambda on the emitting thread, which is what
  // lets this check notice an event raised on the worker.
  QObject::connect(&engine, &DVDEngineX::Progress, [&](int, int, int, int) {
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == engine.thread();
  });
  // A handler that shows a "modal dialog": later events arrive inside it.
  QObject::connect(&engine, &DVDEngineX::ErrorOccurred, [&](const EngineError&) {
    // The nested loop delivers queued events while this handler is still on the stack, so the
    // final status is logged before "dialog closed".
    QEventLoop modal;
    QTimer::singleShot(30, &modal, &QEventLoop::quit);
    modal.exec();
    log.lines << "dialog closed";
  });
  engine.Initialize(false);
  DataDiscImage* image = engine.CreateDataImage();
  ASSERT_TRUE(image->WriteDisc(engine.Device(0)));
  ASSERT_TRUE(waitForJobEnd(engine));
  static_cast<CarelessBackend&>(engine.backend()).shutdown();
  QTest::qWait(50);

  QStringList expected;
  // For i = 499 this gives "Progress 99 1 99 3".
  for (int i = 0; i < 500; ++i) expected << QString("Progress %1 1 %2 3").arg(i / 5).arg(i % 100);
  expected << "ErrorOccurred 0 " << "Progress 100 1 100 9" << "dialog closed";
  // Compares the last 8 of 503 lines first, so a mistake around the end shows up without the long
  // burst before it.
  EXPECT_EQ(log.lines.mid(495), expected.mid(495));
  EXPECT_EQ(log.lines, expected);
  EXPECT_TRUE(allOnGuiThread);
  EXPECT_FALSE(engine.isJobRunning());
}

TEST(EventDelivery, AnEraseEndsAtItsFirstFinalStatus) {
  DVDEngineX engine(std::make_unique<CarelessBackend>());
  EventLog log(engine);
  engine.Initialize(false);
  ASSERT_TRUE(engine.Device(0)->Erase(true, 0));
  // No event loop has run since the first start, so that job's end cannot have been delivered yet.
  EXPECT_FALSE(engine.Device(0)->Erase(true, 0));  // one at a time
  ASSERT_TRUE(waitForJobEnd(engine));
  static_cast<CarelessBackend&>(engine.backend()).shutdown();
  QTest::qWait(20);
  // Status 3 is Error; the Complete sent after it must not appear.
  EXPECT_EQ(log.lines, QStringList({"EraseProgress 0 0", "EraseProgress 3 0"}));
}
