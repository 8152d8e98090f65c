// Recycled pixel buffers: a small free list per element type, bounded in count and bytes.
#include "platform/pixel_pool.h"

#include <algorithm>

namespace larkspur::platform {
namespace {

template <typename T>
class BufferPool {
 public:
  enum class Fill { Zero, Copy, Leftovers };

  // A buffer of `count` elements: zeroed, copied from `source`, or holding whatever a recycled
  // buffer held (zeroes when it is new).
  std::vector<T> Acquire(size_t count, const T* source, Fill fill) {
    // The smallest free buffer that holds `count`, unless it would waste more than half of it.
    size_t best = free_.size();
    for (size_t i = 0; i < free_.size(); ++i) {
      const size_t cap = free_[i].capacity();
      if (cap < count || cap / 2 > count) continue;
      if (best == free_.size() || cap < free_[best].capacity()) best = i;
    }
    if (best == free_.size()) {
      return fill == Fill::Copy ? std::vector<T>(source, source + count) : std::vector<T>(count);
    }
    std::vector<T> buffer = std::move(free_[best]);
    free_.erase(free_.begin() + std::ptrdiff_t(best));
    bytes_ -= buffer.capacity() * sizeof(T);
    switch (fill) {
      case Fill::Copy:
        buffer.assign(source, source + count);  // fits the capacity: one copy, no zeroing first
        break;
      case Fill::Zero:
        buffer.assign(count, T{});
        break;
      case Fill::Leftovers:
        buffer.resize(count);  // writes only what the buffer did not hold before
        break;
    }
    return buffer;
  }

  void Release(std::vector<T>&& buffer) {
    const size_t size = buffer.capacity() * sizeof(T);
    if (size < kPoolMinBytes || size > kPoolMaxBytes) {
      std::vector<T>().swap(buffer);
      return;
    }
    // Kept at its size, so that a buffer handed out for overwriting needs no zeroing.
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

using PixelFill = BufferPool<uint32_t>::Fill;

std::vector<uint32_t> AcquirePixels(size_t count) {
  return Pixels().Acquire(count, nullptr, PixelFill::Zero);
}
std::vector<uint32_t> AcquirePixels(const uint32_t* source, size_t count) {
  return Pixels().Acquire(count, source, PixelFill::Copy);
}
std::vector<uint32_t> AcquirePixelsToOverwrite(size_t count) {
  return Pixels().Acquire(count, nullptr, PixelFill::Leftovers);
}
std::vector<uint8_t> AcquireBits(size_t count) {
  return Bits().Acquire(count, nullptr, BufferPool<uint8_t>::Fill::Zero);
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
