#include "record_pool.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace vantiro::mastering::records {
namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kLargest = 512;  // records above this size use the heap
constexpr std::size_t kChunk = 2 << 20;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTIRO_RECORDS_ON_HEAP
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VANTIRO_RECORDS_ON_HEAP)
constexpr bool kPooled = false;  // the sanitizer watches each record on the heap
#else
constexpr bool kPooled = true;
#endif

struct FreeRecord {
  FreeRecord* next;
};

class Pool {
 public:
  void* take(std::size_t size) {
    const std::lock_guard lock(mutex_);
    FreeRecord*& head = free_[size / kGrain];
    if (head) {
      FreeRecord* r = head;
      head = r->next;
      return r;
    }
    if (left_ < size) grow();
    void* p = next_;
    next_ += size;
    left_ -= size;
    return p;
  }

  void give(void* p, std::size_t size) noexcept {
    const std::lock_guard lock(mutex_);
    auto* r = static_cast<FreeRecord*>(p);
    r->next = free_[size / kGrain];
    free_[size / kGrain] = r;
  }

 private:
  // A new 2 MiB piece, aligned to its size so that it can be one large page.
  // What is left of the previous piece goes to the free lists.
  void grow() {
    for (std::size_t size = kLargest; size >= kGrain && left_ >= kGrain; size -= kGrain) {
      while (left_ >= size) {
        auto* r = reinterpret_cast<FreeRecord*>(next_);
        r->next = free_[size / kGrain];
        free_[size / kGrain] = r;
        next_ += size;
        left_ -= size;
      }
    }
    void* raw = ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (aligned + kChunk < start + 2 * kChunk) {
      ::munmap(reinterpret_cast<void*>(aligned + kChunk), start + 2 * kChunk - aligned - kChunk);
    }
    ::madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);  // a hint; without it, small pages
    next_ = reinterpret_cast<std::byte*>(aligned);
    left_ = kChunk;
  }

  std::mutex mutex_;
  std::array<FreeRecord*, kLargest / kGrain + 1> free_{};
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: records may be freed during exit
  return *p;
}

std::size_t rounded(std::size_t bytes) { return bytes == 0 ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain; }

}  // namespace

void* allocate(std::size_t bytes) {
  if (!kPooled || bytes > kLargest) return ::operator new(bytes);
  return pool().take(rounded(bytes));
}

void release(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (!kPooled || bytes > kLargest) {
    ::operator delete(p);
    return;
  }
  pool().give(p, rounded(bytes));
}

}  // namespace vantiro::mastering::records
