// Pixel blocks and their per-thread pools: a small free list per thread and element type,
// bounded in count and bytes; and the arena blocks are cut from while a scope asks for it.
#include "platform/pixel_pool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define LARKSPUR_PIXEL_ARENA 1
#endif
// Under AddressSanitizer every block comes from the allocator, which guards each one.
#if defined(__SANITIZE_ADDRESS__)
#undef LARKSPUR_PIXEL_ARENA
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef LARKSPUR_PIXEL_ARENA
#endif
#endif

namespace larkspur::platform {

namespace {

// =============================================================================================
// The arena: chunks aligned to their size, so a block finds its chunk from its own address.
// Each thread cuts blocks from one chunk of its own, front to back; a chunk counts the blocks
// cut from it that still live, plus one while a thread cuts from it, and the last to let go
// unmaps it. A block may be let go of on any thread.
// =============================================================================================
std::atomic<size_t> arenaBytes{0};

#ifdef LARKSPUR_PIXEL_ARENA
constexpr size_t kChunkHeader = 64;  // keeps the blocks on cache lines
struct ArenaChunk {
  std::atomic<size_t> holds;
};
static_assert(sizeof(ArenaChunk) <= kChunkHeader);

ArenaChunk* ChunkOf(const void* inside) {
  return reinterpret_cast<ArenaChunk*>(reinterpret_cast<uintptr_t>(inside) &
                                       ~uintptr_t(kArenaChunkBytes - 1));
}

void DropChunkHold(ArenaChunk* chunk) {
  if (chunk->holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
    munmap(static_cast<void*>(chunk), kArenaChunkBytes);
}

// A fresh chunk, or null. Mapped at twice its size so that an aligned one lies inside; the
// two ends go straight back.
ArenaChunk* MapChunk() {
  void* mapped = mmap(nullptr, 2 * kArenaChunkBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapped);
  char* const chunk = reinterpret_cast<char*>(ChunkOf(start + kArenaChunkBytes - 1));
  if (chunk > start) munmap(start, size_t(chunk - start));
  char* const end = start + 2 * kArenaChunkBytes;
  if (end > chunk + kArenaChunkBytes)
    munmap(chunk + kArenaChunkBytes, size_t(end - (chunk + kArenaChunkBytes)));
  // Only a hint: where the kernel keeps to small pages, the arena still works.
  madvise(chunk, kArenaChunkBytes, MADV_HUGEPAGE);
  return new (chunk) ArenaChunk{1};
}

// The chunk the thread cuts from. Plain data with constant initialisation, like the pool.
struct ArenaCursor {
  ArenaChunk* chunk;
  size_t used;  // bytes from the chunk's start, its header included
  int scopes;   // the PixelArenaScopes living on the thread
  bool ended;   // the thread is ending: blocks come from the allocator
};
constinit thread_local ArenaCursor arenaCursor{};

// Lets go of the thread's chunk when the thread ends. Made with the thread's first chunk.
struct ArenaReaper {
  bool armed = false;
  ArenaReaper() = default;
  ArenaReaper(const ArenaReaper&) = delete;
  ArenaReaper& operator=(const ArenaReaper&) = delete;
  ~ArenaReaper() {
    ArenaCursor& cursor = arenaCursor;
    if (cursor.chunk) DropChunkHold(cursor.chunk);
    cursor.chunk = nullptr;
    cursor.ended = true;
  }
};
thread_local ArenaReaper arenaReaper;

// `bytes` (a multiple of 64) from the thread's chunk, or null.
void* CutFromArena(size_t bytes) {
  ArenaCursor& cursor = arenaCursor;
  if (cursor.scopes == 0 || cursor.ended || bytes > kArenaChunkBytes - kChunkHeader) return nullptr;
  if (cursor.chunk && cursor.used + bytes > kArenaChunkBytes) {
    // Only this thread cuts from its chunk, so a chunk whose blocks are all gone stays so.
    if (cursor.chunk->holds.load(std::memory_order_acquire) == 1) {
      cursor.used = kChunkHeader;
    } else {
      DropChunkHold(cursor.chunk);
      cursor.chunk = nullptr;
    }
  }
  if (!cursor.chunk) {
    cursor.chunk = MapChunk();
    if (!cursor.chunk) return nullptr;
    cursor.used = kChunkHeader;
    arenaReaper.armed = true;
  }
  cursor.chunk->holds.fetch_add(1, std::memory_order_relaxed);
  void* block = reinterpret_cast<char*>(cursor.chunk) + cursor.used;
  cursor.used += bytes;
  return block;
}
#endif

}  // namespace

#ifdef LARKSPUR_PIXEL_ARENA
PixelArenaScope::PixelArenaScope() {
  ++arenaCursor.scopes;
}
PixelArenaScope::~PixelArenaScope() {
  ArenaCursor& cursor = arenaCursor;
  if (--cursor.scopes == 0 && cursor.chunk) {
    DropChunkHold(cursor.chunk);
    cursor.chunk = nullptr;
  }
}
#else
PixelArenaScope::PixelArenaScope() = default;
PixelArenaScope::~PixelArenaScope() = default;
#endif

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
    const size_t bytes = kHeader + capacity * sizeof(uint32_t);
    void* memory = nullptr;
#ifdef LARKSPUR_PIXEL_ARENA
    if (bytes <= kArenaMaxBytes) memory = CutFromArena(ArenaSize(capacity));
#endif
    const bool inArena = memory != nullptr;
    if (inArena)
      arenaBytes.fetch_add(ArenaSize(capacity), std::memory_order_relaxed);
    else
      memory = ::operator new(bytes, kAlign);
    auto* data = reinterpret_cast<uint32_t*>(static_cast<char*>(memory) + kHeader);
    return new (memory) PixelBlock(data, capacity, inArena);
  }
  static void Free(PixelBlock* block) {
    const bool inArena = block->inArena_;
    const size_t capacity = block->capacity_;
    block->~PixelBlock();
#ifdef LARKSPUR_PIXEL_ARENA
    if (inArena) {
      arenaBytes.fetch_sub(ArenaSize(capacity), std::memory_order_relaxed);
      DropChunkHold(ChunkOf(block));
      return;
    }
#endif
    (void)inArena;
    (void)capacity;
    ::operator delete(static_cast<void*>(block), kAlign);
  }
  // The bytes a block of `capacity` pixels takes in a chunk: whole cache lines.
  static size_t ArenaSize(size_t capacity) {
    return (kHeader + capacity * sizeof(uint32_t) + kHeader - 1) & ~(kHeader - 1);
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

size_t ArenaBytes() {
  return arenaBytes.load(std::memory_order_relaxed);
}

}  // namespace larkspur::platform
