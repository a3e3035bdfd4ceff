#pragma once

// Memory for the many small records a large tree is made of (entries and the
// nodes of each directory tree), taken from the system in 2 MiB pieces that
// the kernel may back with large pages. Where every page fault is dear (on
// virtual machines that shadow page tables one costs 10-20 microseconds), a
// tree of 100 000 entries then costs a fault per 2 MiB instead of one per
// 4 KiB. Freed records are kept for the next ones of their size, as the C
// library's heap keeps what it does not give back.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace vantiro::mastering::records {

// Memory for one record of that size (its own alignment is that of
// std::max_align_t); larger sizes go to the ordinary heap. Thread-safe.
void* allocate(std::size_t bytes);
// Gives back what allocate returned for the same size.
void release(void* p, std::size_t bytes) noexcept;

// For node containers: each node is a record of the pool (bucket arrays,
// being large, go to the heap).
template <typename T>
struct Allocator {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(records::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { records::release(p, n * sizeof(T)); }
  friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

template <typename K, typename V, typename Hash = std::hash<K>>
using HashMap = std::unordered_map<K, V, Hash, std::equal_to<K>, Allocator<std::pair<const K, V>>>;
template <typename K, typename Hash = std::hash<K>>
using HashSet = std::unordered_set<K, Hash, std::equal_to<K>, Allocator<K>>;

}  // namespace vantiro::mastering::records
