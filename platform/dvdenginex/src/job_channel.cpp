/*
 * Packs each back end call into a closure that holds its arguments by value and hands it to the
 * job context, which runs it later against the engine. Plain events go through report, questions
 * through ask, whose answer returns to the caller, and the status that ends the job through
 * reportFinal. The closures keep a bare pointer to the engine, so the engine must outlive them.
 */
#include "job_channel.h"

#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

JobChannel::JobChannel(DVDEngineX& engine, std::shared_ptr<core::JobContext> job, bool erase)
    : engine_(engine), job_(std::move(job)), erase_(erase) {}

void JobChannel::progress(int totalPercent, int track, int trackPercent, int status) {
  auto deliver = [e = &engine_, totalPercent, track, trackPercent, status] {
    emit e->Progress(totalPercent, track, trackPercent, status);
  };
  // In an erase job a final Progress status is passed on as a plain report; only eraseProgress can
  // end that job.
  if (!erase_ && isFinalStatus(status)) {
    job_->reportFinal(std::move(deliver));
  } else {
    job_->report(std::move(deliver));
  }
}

bool JobChannel::fileWarning(const FileProblemInfo& problem) {
  return job_->ask([e = &engine_, problem] { return e->fileWarning(problem); });
}

bool JobChannel::confirm(const QString& text) {
  return job_->ask([e = &engine_, text] { return e->confirm(text); });
}

void JobChannel::trackReading(int track, long number, const QString& text) {
  job_->report([e = &engine_, track, number, text] { emit e->TrackReading(track, number, text); });
}

void JobChannel::errorOccurred(const EngineError& error) {
  job_->report([e = &engine_, error] { emit e->ErrorOccurred(error); });
}

void JobChannel::verifyStarted(int fileCount) {
  job_->report([e = &engine_, fileCount] {
    // Asked when the event is delivered, not when it is queued, so the engine's answer at that
    // moment decides.
    if (e->verifyWanted()) emit e->VerifyStarted(fileCount);
  });
}

void JobChannel::verifyItem(const ImageItem& item, int result, int current, int total) {
  job_->report([e = &engine_, item, result, current, total] {
    if (e->verifyWanted()) emit e->VerifyItem(item, result, current, total);
  });
}

void JobChannel::verifyFinished(int verified, int matched) {
  job_->report([e = &engine_, verified, matched] {
    if (e->verifyWanted()) emit e->VerifyFinished(verified, matched);
  });
}

void JobChannel::eraseProgress(int status, int percent) {
  auto deliver = [e = &engine_, status, percent] { emit e->EraseProgress(status, percent); };
  if (erase_ && isFinalEraseStatus(status)) {
    job_->reportFinal(std::move(deliver));
  } else {
    job_->report(std::move(deliver));
  }
}

void JobChannel::deviceError(const DeviceErrorInfo& error) {
  job_->report([e = &engine_, error] { emit e->DeviceErrorRaised(error); });
}

}  // namespace vantiro::dvdenginex
