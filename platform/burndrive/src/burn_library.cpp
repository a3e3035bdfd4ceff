#include "vantiro/burndrive/burn_library.h"

#include <libburn/libburn.h>

namespace vantiro::burndrive {

using namespace burn;  // libburn declares its C interface in this namespace for C++

namespace {

constexpr qsizetype kKeptMessages = 200;

// The one instance, while anybody holds it.
std::mutex& instanceLock() {
  static std::mutex lock;
  return lock;
}

std::weak_ptr<BurnLibrary>& instance() {
  static std::weak_ptr<BurnLibrary> library;
  return library;
}

}  // namespace

bool BurnMessage::isError() const {
  return severity == "SORRY" || severity == "FAILURE" || severity == "FATAL" || severity == "ABORT";
}

std::shared_ptr<BurnLibrary> BurnLibrary::acquire(QString* error) {
  std::lock_guard lock(instanceLock());
  if (auto library = instance().lock()) return library;
  static bool started = false;
  if (!started) {
    // libburn sets no signal action unless asked. Asking
    // (burn_set_signal_handling, in any mode) replaces every action of the
    // process, for all its threads at once: until they were put back, a
    // logout would end the program by the default action. So it is never
    // asked, and the program's own actions hold throughout.
    if (!burn_initialize()) {
      if (error) *error = QStringLiteral("The burning library could not be started.");
      return nullptr;
    }
    // Queue every message worth showing, print none.
    burn_msgs_set_severities(const_cast<char*>("NOTE"), const_cast<char*>("NEVER"), const_cast<char*>("libburn: "));
    started = true;
  }
  std::shared_ptr<BurnLibrary> library(new BurnLibrary());
  instance() = library;
  return library;
}

BurnLibrary::~BurnLibrary() {
  // libburn lets a cancelled job's threads run on for a moment after the
  // drive says it is idle, and offers no way to wait for them; finishing
  // under them crashes. So the last holder leaves libburn started (it holds
  // no drive then), and the next acquire() finds it so.
}

void BurnLibrary::collect() {
  char text[BURN_MSGS_MESSAGE_LEN];
  char severity[80];
  int code = 0;
  int osErrno = 0;
  while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) > 0) {
    BurnMessage message;
    message.serial = nextSerial_++;
    message.severity = QString::fromLatin1(severity);
    message.code = code;
    message.osErrno = osErrno;
    message.text = QString::fromLocal8Bit(text).trimmed();
    messages_.append(message);
  }
  if (messages_.size() > kKeptMessages) messages_.remove(0, messages_.size() - kKeptMessages);
}

std::uint64_t BurnLibrary::mark() {
  std::lock_guard lock(messagesLock_);
  collect();
  return nextSerial_;
}

QList<BurnMessage> BurnLibrary::messagesSince(std::uint64_t serial) {
  std::lock_guard lock(messagesLock_);
  collect();
  QList<BurnMessage> found;
  for (const BurnMessage& message : messages_) {
    if (message.serial >= serial) found.append(message);
  }
  return found;
}

QString BurnLibrary::lastErrorSince(std::uint64_t serial, const QString& fallback) {
  const QList<BurnMessage> messages = messagesSince(serial);
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (it->isError()) return it->text;
  }
  return fallback;
}

}  // namespace vantiro::burndrive
