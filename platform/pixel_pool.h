// Recycled pixel buffers.
//
// A large button creates and deletes a full-size off-screen bitmap on every repaint. Handing the
// same few buffers back and forth keeps the pages mapped, so a repaint pays neither for page
// faults on fresh memory nor, when the bitmap is written before it is read, for zeroing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace larkspur::platform {

// Buffers smaller than kPoolMinBytes go straight back to the allocator, which is fast for them
// (a fresh vector still zeroes what it holds, so even a 16 x 16 work bitmap is worth keeping).
inline constexpr size_t kPoolMinBytes = 1024;
inline constexpr size_t kPoolMaxBytes = 96 * 1024 * 1024;  // all free buffers together
inline constexpr size_t kPoolMaxBuffers = 16;              // per element type

// A zeroed buffer of `count` elements, from the pool when one of a fitting size is free.
std::vector<uint32_t> AcquirePixels(size_t count);
// A buffer holding a copy of `count` pixels from `source`, written once (not zeroed first).
std::vector<uint32_t> AcquirePixels(const uint32_t* source, size_t count);
// A buffer of `count` pixels whose contents are unspecified, for a bitmap that is written in full
// before it is read.
std::vector<uint32_t> AcquirePixelsToOverwrite(size_t count);
std::vector<uint8_t> AcquireBits(size_t count);
// Gives a buffer back; the pool keeps it when it is large and there is room.
void ReleasePixels(std::vector<uint32_t>&& buffer);
void ReleaseBits(std::vector<uint8_t>&& buffer);
// Frees every pooled buffer (tests that measure memory).
void TrimPixelPool();
size_t PooledBytes();

}  // namespace larkspur::platform
