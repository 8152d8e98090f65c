// Recycled pixel buffers: a small free list per element type, bounded in count and bytes.
#include "platform/pixel_pool.h"

#include <algorithm>

namespace larkspur::platform {
namespace {

template <typename T>
class BufferPool {
 public:
  // A buffer of `count` elements: copied from `source`, or zeroed when there is none.
  std::vector<T> Acquire(size_t count, const T* source) {
    // The smallest free buffer that holds `count`, unless it would waste more than half of it.
    size_t best = free_.size();
    for (size_t i = 0; i < free_.size(); ++i) {
      const size_t cap = free_[i].capacity();
      if (cap < count || cap / 2 > count) continue;
      if (best == free_.size() || cap < free_[best].capacity()) best = i;
    }
    if (best == free_.size()) {
      return source ? std::vector<T>(source, source + count) : std::vector<T>(count);
    }
    std::vector<T> buffer = std::move(free_[best]);
    free_.erase(free_.begin() + std::ptrdiff_t(best));
    bytes_ -= buffer.capacity() * sizeof(T);
    if (source) {
      buffer.assign(source, source + count);  // fits the capacity: one copy, no zeroing first
    } else {
      buffer.resize(count);  // value-initialises: the fresh bitmap is black
    }
    return buffer;
  }

  void Release(std::vector<T>&& buffer) {
    const size_t size = buffer.capacity() * sizeof(T);
    if (size < kPoolMinBytes || size > kPoolMaxBytes) {
      std::vector<T>().swap(buffer);
      return;
    }
    buffer.clear();
    // Oldest first out, so a changing working set settles on the sizes in use now.
    while (!free_.empty() && (free_.size() >= kPoolMaxBuffers || bytes_ + size > kPoolMaxBytes)) {
      bytes_ -= free_.front().capacity() * sizeof(T);
      free_.erase(free_.begin());
    }
    bytes_ += size;
    free_.push_back(std::move(buffer));
  }

  void Trim() {
    free_.clear();
    bytes_ = 0;
  }
  size_t Bytes() const { return bytes_; }

 private:
  std::vector<std::vector<T>> free_;
  size_t bytes_ = 0;
};

BufferPool<uint32_t>& Pixels() {
  static BufferPool<uint32_t> pool;
  return pool;
}
BufferPool<uint8_t>& Bits() {
  static BufferPool<uint8_t> pool;
  return pool;
}

}  // namespace

std::vector<uint32_t> AcquirePixels(size_t count) {
  return Pixels().Acquire(count, nullptr);
}
std::vector<uint32_t> AcquirePixels(const uint32_t* source, size_t count) {
  return Pixels().Acquire(count, source);
}
std::vector<uint8_t> AcquireBits(size_t count) {
  return Bits().Acquire(count, nullptr);
}
void ReleasePixels(std::vector<uint32_t>&& buffer) {
  Pixels().Release(std::move(buffer));
}
void ReleaseBits(std::vector<uint8_t>&& buffer) {
  Bits().Release(std::move(buffer));
}
void TrimPixelPool() {
  Pixels().Trim();
  Bits().Trim();
}
size_t PooledBytes() {
  return Pixels().Bytes() + Bits().Bytes();
}

}  // namespace larkspur::platform
