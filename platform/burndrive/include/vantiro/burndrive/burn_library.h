#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

// The one start of libburn in the process. Every user (each burning kit's
// back end, each drive grab) holds a reference; libburn starts with the first.
// When the last one goes the collected messages go with it, but libburn stays
// started: after a cancelled job its threads run on for a moment, with no way
// to wait for them, and finishing libburn under them crashes.
//
// libburn is started without signal actions of its own (the program keeps
// its reactions, even while libburn starts, from whatever thread; a kit never
// exits the process) and with its messages queued rather than printed: they
// are collected here, numbered, so an operation can pick the ones raised
// while it ran.
namespace vantiro::burndrive {

struct BurnMessage {
  std::uint64_t serial = 0;  // rising number, for messagesSince()
  QString severity;          // libburn's: "FATAL", "FAILURE", "SORRY", "WARNING", "HINT", "NOTE", ...
  int code = 0;              // libburn's error code
  int osErrno = 0;
  QString text;

  // FAILURE, FATAL, ABORT and SORRY: the operation did not do what was asked.
  bool isError() const;
};

class BurnLibrary {
 public:
  // Starts libburn on first use. nullptr when it cannot start (*error says why).
  static std::shared_ptr<BurnLibrary> acquire(QString* error = nullptr);
  ~BurnLibrary();
  BurnLibrary(const BurnLibrary&) = delete;
  BurnLibrary& operator=(const BurnLibrary&) = delete;

  // Moves libburn's pending messages into the collection and returns the
  // serial the next message will get: pass it to messagesSince() later.
  std::uint64_t mark();
  // Messages collected after a mark(), oldest first (collects pending ones first).
  QList<BurnMessage> messagesSince(std::uint64_t serial);
  // The text of the last error message since the mark, or fallback.
  QString lastErrorSince(std::uint64_t serial, const QString& fallback);

  // libburn's drive scanning and grabbing is not safe from several threads
  // at once: grabs and releases hold this lock.
  std::mutex& grabLock() { return grabLock_; }

 private:
  BurnLibrary() = default;
  void collect();  // with messagesLock_ held

  std::mutex grabLock_;
  std::mutex messagesLock_;
  QList<BurnMessage> messages_;  // the most recent ones; older ones are dropped
  std::uint64_t nextSerial_ = 1;
};

}  // namespace vantiro::burndrive
