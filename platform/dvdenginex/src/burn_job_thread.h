#pragma once
// SCAFFOLD until the shared job runner lands: replaced by core::JobThread.
#include <atomic>
#include <functional>
#include <thread>
namespace vantiro::dvdenginex {
class ScaffoldJobThread {
 public:
  ~ScaffoldJobThread() { join(); }
  void start(std::function<void()> work) {
    join();
    busy_ = true;
    thread_ = std::thread([this, work = std::move(work)] { work(); busy_ = false; });
  }
  void join() { if (thread_.joinable()) thread_.join(); }
  bool isBusy() const { return busy_.load(); }
 private:
  std::thread thread_;
  std::atomic<bool> busy_{false};
};
}  // namespace vantiro::dvdenginex
