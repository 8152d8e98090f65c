// Pixel blocks: blocks cut from one chunk never overlap, a block outlives the thread and the
// scope that made it, blocks made outside a scope come from the allocator, and every byte the
// arena counts goes back when the blocks go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/pixel_pool.h"

namespace larkspur::platform {
namespace {

// 120 x 32, a button's surface: well over a chunk's worth of them.
constexpr size_t kPixels = 120 * 32;
constexpr size_t kBlocks = 3 * kArenaChunkBytes / (kPixels * 4);

// Each block filled with its own number, so one that shares memory with another shows it.
std::vector<PixelBlock*> MakeNumbered(size_t count, uint32_t first) {
  std::vector<PixelBlock*> blocks;
  for (size_t i = 0; i < count; ++i) {
    PixelBlock* block = AcquireBlockToOverwrite(kPixels);
    EXPECT_GE(block->Capacity(), kPixels);
    std::fill_n(block->Data(), block->Capacity(), first + uint32_t(i));
    blocks.push_back(block);
  }
  return blocks;
}

void ExpectNumbered(const std::vector<PixelBlock*>& blocks, uint32_t first) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    const uint32_t* data = blocks[i]->Data();
    ASSERT_TRUE(std::all_of(data, data + blocks[i]->Capacity(),
                            [&](uint32_t p) { return p == first + uint32_t(i); }))
        << "block " << i << " was written through another";
  }
}

void ReleaseAll(std::vector<PixelBlock*>& blocks) {
  for (PixelBlock* block : blocks) ReleaseBlock(block);
  blocks.clear();
}

TEST(PixelBlocks, ManyLiveBlocksKeepTheirOwnPixels) {
  TrimPixelPool();
  const PixelArenaScope arena;
  const size_t before = ArenaBytes();
  std::vector<PixelBlock*> blocks = MakeNumbered(kBlocks, 1);
  ExpectNumbered(blocks, 1);
  // Without an arena (a sanitizer build) nothing is counted; with one, every block is.
  const size_t counted = ArenaBytes() - before;
  EXPECT_TRUE(counted == 0 || counted >= kBlocks * kPixels * 4) << counted;
  ReleaseAll(blocks);
  TrimPixelPool();
  EXPECT_EQ(ArenaBytes(), before);
}

TEST(PixelBlocks, AChunkWhoseBlocksAreAllGoneIsCutAgainWithoutHarmToNewOnes) {
  TrimPixelPool();
  const PixelArenaScope arena;
  const size_t before = ArenaBytes();
  for (int round = 0; round < 4; ++round) {
    std::vector<PixelBlock*> blocks = MakeNumbered(kBlocks, uint32_t(round) * 1000);
    ExpectNumbered(blocks, uint32_t(round) * 1000);
    ReleaseAll(blocks);
    TrimPixelPool();
  }
  // Half of them kept across a round: the kept ones are untouched by the new ones.
  std::vector<PixelBlock*> kept = MakeNumbered(kBlocks, 7);
  std::vector<PixelBlock*> odd;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i % 2)
      ReleaseBlock(kept[i]);
    else
      odd.push_back(kept[i]);
  }
  TrimPixelPool();
  std::vector<PixelBlock*> fresh = MakeNumbered(kBlocks, 50000);
  ExpectNumbered(fresh, 50000);
  for (size_t i = 0; i < odd.size(); ++i) {
    const uint32_t* data = odd[i]->Data();
    ASSERT_TRUE(std::all_of(data, data + odd[i]->Capacity(),
                            [&](uint32_t p) { return p == 7 + uint32_t(2 * i); }));
  }
  ReleaseAll(fresh);
  ReleaseAll(odd);
  TrimPixelPool();
  EXPECT_EQ(ArenaBytes(), before);
}

TEST(PixelBlocks, BlocksOutliveTheThreadThatMadeThemAndGoOnAnother) {
  TrimPixelPool();
  const size_t before = ArenaBytes();
  std::vector<PixelBlock*> blocks;
  std::thread maker([&] {
    const PixelArenaScope arena;
    blocks = MakeNumbered(kBlocks, 3);
  });
  maker.join();
  ExpectNumbered(blocks, 3);
  // Let go of here, half of them on a third thread.
  std::vector<PixelBlock*> half(blocks.begin(), blocks.begin() + std::ptrdiff_t(kBlocks / 2));
  blocks.erase(blocks.begin(), blocks.begin() + std::ptrdiff_t(kBlocks / 2));
  std::thread other([&] {
    ReleaseAll(half);
    TrimPixelPool();
  });
  other.join();
  ReleaseAll(blocks);
  TrimPixelPool();
  EXPECT_EQ(ArenaBytes(), before);
}

TEST(PixelBlocks, OutsideAScopeBlocksComeFromTheAllocator) {
  TrimPixelPool();
  const size_t before = ArenaBytes();
  std::vector<PixelBlock*> outside = MakeNumbered(4, 11);
  EXPECT_EQ(ArenaBytes(), before);
  std::vector<PixelBlock*> inside;
  {
    const PixelArenaScope arena;
    inside = MakeNumbered(4, 21);
  }
  std::vector<PixelBlock*> after = MakeNumbered(4, 31);
  const size_t counted = ArenaBytes() - before;
  EXPECT_TRUE(counted == 0 || counted >= 4 * kPixels * 4) << counted;
  ExpectNumbered(outside, 11);
  ExpectNumbered(inside, 21);
  ExpectNumbered(after, 31);
  ReleaseAll(outside);
  ReleaseAll(inside);
  ReleaseAll(after);
  TrimPixelPool();
  EXPECT_EQ(ArenaBytes(), before);
}

}  // namespace
}  // namespace larkspur::platform
