#pragma once
// An allocator for large buffers filled once and dropped (a year's rows):
// blocks of 2 MB and more are mapped on their own and marked for the
// system's huge pages where it offers them, so that filling them costs a page
// fault per 2 MB rather than per 4 KB. Smaller blocks come from the heap.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <new>

namespace tv::rt {

template <class T>
struct BigAllocator {
  using value_type = T;
  static constexpr size_t kHuge = size_t(2) << 20;

  BigAllocator() noexcept = default;
  template <class U>
  BigAllocator(const BigAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T) - kHuge) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < kHuge) return std::allocator<T>().allocate(n);
    const size_t len = rounded(bytes);
    // One huge page more than asked, trimmed to a 2 MB boundary at both ends.
    void* p = mmap(nullptr, len + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t at = (start + kHuge - 1) & ~uintptr_t(kHuge - 1);
    if (at > start) munmap(p, at - start);
    if (const uintptr_t end = start + len + kHuge; end > at + len) munmap(reinterpret_cast<void*>(at + len), end - at - len);
    madvise(reinterpret_cast<void*>(at), len, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
    return reinterpret_cast<T*>(at);
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHuge) return std::allocator<T>().deallocate(p, n);
    munmap(p, rounded(bytes));
  }

  template <class U>
  bool operator==(const BigAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static size_t rounded(size_t bytes) { return (bytes + kHuge - 1) & ~(kHuge - 1); }
};

// Asks for huge pages under the whole 2 MB stretches of a large buffer not
// yet written (a vector's reserved room): advice only, nothing moves.
inline void PreferHugePages(const void* p, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (p && end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// A memory resource of such blocks, to stand under a pool of many small ones.
class BigPages : public std::pmr::memory_resource {
 private:
  using Unit = std::max_align_t;
  static size_t units(size_t bytes) { return (bytes + sizeof(Unit) - 1) / sizeof(Unit); }
  void* do_allocate(size_t bytes, size_t align) override {
    if (align > alignof(Unit)) throw std::bad_alloc();
    return BigAllocator<Unit>().allocate(units(bytes));
  }
  void do_deallocate(void* p, size_t bytes, size_t) override {
    BigAllocator<Unit>().deallocate(static_cast<Unit*>(p), units(bytes));
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

}  // namespace tv::rt
