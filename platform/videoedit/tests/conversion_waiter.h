#pragma once

#include <QElapsedTimer>
#include <QSignalSpy>

#include "vantiro/videoedit/video_edit.h"

namespace vantiro::videoedit::testing {

// Watches one control's conversion events from before the start call on.
struct ConversionWatch {
  explicit ConversionWatch(VideoEdit& edit)
      : progress(&edit, &VideoEdit::VideoEditProgress),
        complete(&edit, &VideoEdit::VideoEditConversionComplete),
        failed(&edit, &VideoEdit::VideoEditConversionFailed) {}

  // Waits for completion or failure; true on completion.
  bool finish(int timeoutMs = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (complete.isEmpty() && failed.isEmpty() && clock.elapsed() < timeoutMs) complete.wait(100);
    return !complete.isEmpty() && failed.isEmpty();
  }
  QString failure() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

  QSignalSpy progress;
  QSignalSpy complete;
  QSignalSpy failed;
};

}  // namespace vantiro::videoedit::testing
