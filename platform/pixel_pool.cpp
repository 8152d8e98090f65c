// Pixel blocks and their per-thread pools: a small free list per thread and element type,
// bounded in count and bytes.
#include "platform/pixel_pool.h"

#include <algorithm>
#include <new>

namespace larkspur::platform {

// Makes, counts and frees blocks; the only code that sees a block's count.
struct BlockOps {
  // The pixels start a cache line into the allocation, so every row of a bitmap as wide as a
  // multiple of 16 pixels starts on a cache line too.
  static constexpr size_t kHeader = 64;
  static constexpr std::align_val_t kAlign{64};
  static_assert(sizeof(PixelBlock) <= kHeader);

  // Not zeroed: every block is copied into or written whole before it is read, so a pass over
  // memory new to the process (a form of many buttons makes a block for each) would be waste.
  static PixelBlock* Make(size_t capacity) {
    void* memory = ::operator new(kHeader + capacity * sizeof(uint32_t), kAlign);
    auto* data = reinterpret_cast<uint32_t*>(static_cast<char*>(memory) + kHeader);
    return new (memory) PixelBlock(data, capacity);
  }
  static void Free(PixelBlock* block) {
    block->~PixelBlock();
    ::operator delete(static_cast<void*>(block), kAlign);
  }
  static void Share(PixelBlock* block) { block->refs_.fetch_add(1, std::memory_order_relaxed); }
  // True when the caller held the last reference. A sole holder needs no atomic step: nobody
  // else can take a share of what only it holds.
  static bool Drop(PixelBlock* block) {
    if (block->refs_.load(std::memory_order_acquire) == 1) return true;
    return block->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  static void Reset(PixelBlock* block) { block->refs_.store(1, std::memory_order_relaxed); }
};

namespace {

// The free blocks of one thread, oldest first. Plain data with constant initialisation, so a
// thread reaches its pool without a guard, and the pool stays usable (as "give blocks straight
// back") after the thread's destructors have emptied it.
struct BlockPool {
  PixelBlock* free[kPoolMaxBuffers];
  size_t count;
  size_t bytes;
  bool ended;  // the thread is ending: no more keeping
};
constinit thread_local BlockPool blockPool{};

size_t BytesOf(const PixelBlock* block) {
  return block->Capacity() * sizeof(uint32_t);
}

void DropOldestBlock(BlockPool& pool) {
  pool.bytes -= BytesOf(pool.free[0]);
  BlockOps::Free(pool.free[0]);
  std::move(pool.free + 1, pool.free + pool.count, pool.free);
  --pool.count;
}

void EmptyBlockPool(BlockPool& pool) {
  while (pool.count > 0) DropOldestBlock(pool);
}

// Empties the thread's pools when the thread ends. Made on a thread's first kept buffer.
struct PoolReaper {
  bool armed = false;
  PoolReaper() = default;
  PoolReaper(const PoolReaper&) = delete;
  PoolReaper& operator=(const PoolReaper&) = delete;
  ~PoolReaper();
};
thread_local PoolReaper poolReaper;

// The smallest free buffer that holds `count`, unless it would waste more than half of it;
// `size` is 0 for none.
template <typename Capacity>
size_t BestFit(size_t size, size_t count, Capacity capacity) {
  size_t best = size;
  for (size_t i = 0; i < size; ++i) {
    const size_t cap = capacity(i);
    if (cap < count || cap / 2 > count) continue;
    if (best == size || cap < capacity(best)) best = i;
  }
  return best;
}

PixelBlock* TakeBlock(size_t count) {
  BlockPool& pool = blockPool;
  const size_t best =
      BestFit(pool.count, count, [&](size_t i) { return pool.free[i]->Capacity(); });
  if (best == pool.count) return nullptr;
  PixelBlock* block = pool.free[best];
  std::move(pool.free + best + 1, pool.free + pool.count, pool.free + best);
  --pool.count;
  pool.bytes -= BytesOf(block);
  BlockOps::Reset(block);
  return block;
}

void KeepBlock(PixelBlock* block) {
  BlockPool& pool = blockPool;
  const size_t size = BytesOf(block);
  if (pool.ended || size < kPoolMinBytes || size > kPoolMaxBytes) {
    BlockOps::Free(block);
    return;
  }
  poolReaper.armed = true;  // the first kept block has the pool emptied at the thread's end
  // Oldest first out, so a changing working set settles on the sizes in use now.
  while (pool.count > 0 && (pool.count >= kPoolMaxBuffers || pool.bytes + size > kPoolMaxBytes))
    DropOldestBlock(pool);
  pool.free[pool.count++] = block;
  pool.bytes += size;
}

// Monochrome buffers are plain vectors; their pool is an object with a destructor, so it is
// reached only while `bitsPoolEnded` says it still exists.
constinit thread_local bool bitsPoolEnded = false;
struct BitsPool {
  std::vector<std::vector<uint8_t>> free;
  size_t bytes = 0;
  BitsPool() = default;
  BitsPool(const BitsPool&) = delete;
  BitsPool& operator=(const BitsPool&) = delete;
  ~BitsPool() { bitsPoolEnded = true; }
};
BitsPool& Bits() {
  thread_local BitsPool pool;
  return pool;
}

PoolReaper::~PoolReaper() {
  BlockPool& pool = blockPool;
  EmptyBlockPool(pool);
  pool.ended = true;
}

}  // namespace

PixelBlock* AcquireBlock(const uint32_t* source, size_t count) {
  PixelBlock* block = TakeBlock(count);
  if (!block) block = BlockOps::Make(count);
  std::copy_n(source, count, block->Data());
  return block;
}

PixelBlock* AcquireBlockToOverwrite(size_t count) {
  PixelBlock* block = TakeBlock(count);
  return block ? block : BlockOps::Make(count);
}

PixelBlock* ShareBlock(PixelBlock* block) {
  BlockOps::Share(block);
  return block;
}

void ReleaseBlock(PixelBlock* block) {
  if (block && BlockOps::Drop(block)) KeepBlock(block);
}

std::vector<uint8_t> AcquireBits(size_t count) {
  if (!bitsPoolEnded) {
    BitsPool& pool = Bits();
    const size_t best =
        BestFit(pool.free.size(), count, [&](size_t i) { return pool.free[i].capacity(); });
    if (best != pool.free.size()) {
      std::vector<uint8_t> buffer = std::move(pool.free[best]);
      pool.free.erase(pool.free.begin() + std::ptrdiff_t(best));
      pool.bytes -= buffer.capacity();
      buffer.assign(count, 0);
      return buffer;
    }
  }
  return std::vector<uint8_t>(count);
}

void ReleaseBits(std::vector<uint8_t>&& buffer) {
  const size_t size = buffer.capacity();
  if (bitsPoolEnded || size < kPoolMinBytes || size > kPoolMaxBytes) {
    std::vector<uint8_t>().swap(buffer);
    return;
  }
  BitsPool& pool = Bits();
  while (!pool.free.empty() &&
         (pool.free.size() >= kPoolMaxBuffers || pool.bytes + size > kPoolMaxBytes)) {
    pool.bytes -= pool.free.front().capacity();
    pool.free.erase(pool.free.begin());
  }
  pool.bytes += size;
  pool.free.push_back(std::move(buffer));
}

void TrimPixelPool() {
  EmptyBlockPool(blockPool);
  if (!bitsPoolEnded) {
    Bits().free.clear();
    Bits().bytes = 0;
  }
}

size_t PooledBytes() {
  return blockPool.bytes + (bitsPoolEnded ? 0 : Bits().bytes);
}

}  // namespace larkspur::platform
