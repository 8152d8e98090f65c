// Pixel buffers: shared between bitmaps by counted references, and recycled per thread.
//
// A copy of a whole 32-bit bitmap shares its source's block instead of copying it. A shared
// block is never written: a bitmap that writes into one first takes a copy (or, when it writes
// every pixel, a fresh block) and lets go of the shared one. So the bitmaps that share a block
// may be used on different threads without a lock; only the count is atomic.
//
// A large button creates and deletes a full-size off-screen bitmap on every repaint. Handing the
// same few blocks back and forth keeps the pages mapped, so a repaint pays neither for page
// faults on fresh memory nor, when the bitmap is written before it is read, for zeroing. Each
// thread keeps the blocks it let go of in a pool of its own, so no repaint waits for another
// thread's; a block let go of on another thread than the one that took it goes to that thread's
// pool, and a thread's pool is freed when the thread ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace larkspur::platform {

// Blocks smaller than kPoolMinBytes go straight back to the allocator, which is fast for them
// (a fresh vector still zeroes what it holds, so even a 16 x 16 work bitmap is worth keeping).
inline constexpr size_t kPoolMinBytes = 1024;
inline constexpr size_t kPoolMaxBytes = 96 * 1024 * 1024;  // all free blocks of one thread
inline constexpr size_t kPoolMaxBuffers = 16;              // per thread and element type

// While a PixelArenaScope lives on a thread, the blocks of at most kArenaMaxBytes the thread
// makes are cut in turn from chunks of kArenaChunkBytes that the kernel may back with huge
// pages: a form of thousands of buttons then takes one page fault per chunk instead of one per
// 4 KB of surface. A chunk goes back to the system only when the last block cut from it goes,
// and its holes are not reused, so the scope is for work that makes many blocks at once and
// lets them go together (rendering a whole form once); a host whose surfaces come and go one by
// one stays with the allocator, which reuses what is freed.
inline constexpr size_t kArenaChunkBytes = size_t(2) << 20;
inline constexpr size_t kArenaMaxBytes = 64 * 1024;

class PixelArenaScope {
 public:
  PixelArenaScope();
  ~PixelArenaScope();  // the thread's chunk is let go of (blocks cut from it stay valid)
  PixelArenaScope(const PixelArenaScope&) = delete;
  PixelArenaScope& operator=(const PixelArenaScope&) = delete;
};

// A buffer of 32-bit pixels with a count of the bitmaps that hold it. Made and let go of only
// through the functions below.
class PixelBlock {
 public:
  uint32_t* Data() { return data_; }
  const uint32_t* Data() const { return data_; }
  size_t Capacity() const { return capacity_; }
  // Whether any bitmap besides the asking one holds the block. The asker's own reference keeps
  // the answer from going from false to true behind its back: only a holder can share a block.
  bool Shared() const { return refs_.load(std::memory_order_acquire) > 1; }

 private:
  friend struct BlockOps;
  PixelBlock(uint32_t* data, size_t capacity, bool inArena)
      : data_(data), capacity_(capacity), inArena_(inArena) {}
  std::atomic<uint32_t> refs_{1};
  uint32_t* data_;
  size_t capacity_;
  bool inArena_;  // cut from an arena chunk, not from the allocator
};

// A block of at least `count` pixels holding a copy of `source`, written once (not zeroed).
PixelBlock* AcquireBlock(const uint32_t* source, size_t count);
// A block of at least `count` pixels whose contents are unspecified, for a bitmap that is
// written in full before it is read.
PixelBlock* AcquireBlockToOverwrite(size_t count);
// Another holder of `block`; returns it.
PixelBlock* ShareBlock(PixelBlock* block);
// Lets go of one hold; the last one gives the block to the calling thread's pool (or frees it).
void ReleaseBlock(PixelBlock* block);

// Monochrome pixels, one byte each, zeroed; never shared.
std::vector<uint8_t> AcquireBits(size_t count);
void ReleaseBits(std::vector<uint8_t>&& buffer);

// Frees every block and buffer the calling thread's pool keeps (tests that measure memory).
void TrimPixelPool();
// The bytes the calling thread's pool keeps.
size_t PooledBytes();
// The bytes of the live blocks cut from arena chunks, on every thread: memory the allocator's
// own statistics do not see.
size_t ArenaBytes();

}  // namespace larkspur::platform
