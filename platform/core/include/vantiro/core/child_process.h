#pragma once

class QProcess;

namespace vantiro::core {

// Makes the program `process` is about to start end with ours: when this
// program dies without a chance to clean up (killed, crashed), the kernel
// kills the child too, so no ffmpeg or 7z runs on orphaned. Call it before
// start() on every process the program starts and waits for; the child is
// bound to the thread that starts it, which must outlive the child (the GUI
// thread, or a thread waiting for the child to end).
void endWithThisProgram(QProcess& process);

}  // namespace vantiro::core
