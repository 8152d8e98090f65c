// A context keeps pointers to its selected bitmap, pen and brush so that drawing calls need not
// resolve them. Random creation, selection and deletion must never leave a pointer that differs
// from what the context's handle resolves to.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

void ExpectPointersMatchHandles(HDC dc) {
  const platform::DeviceContext* context = platform::Resolve(dc);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->bitmapObject, platform::Resolve(context->bitmap));
  EXPECT_EQ(context->penObject, platform::Resolve(context->pen));
  EXPECT_EQ(context->brushObject, platform::Resolve(context->brush));
}

TEST(SelectedObjects, PointersFollowEverySelectionAndDeletion) {
  const platform::ObjectCounts before = platform::LiveObjects();
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  std::array<HDC, 3> dcs{};
  std::vector<HBITMAP> bitmaps;
  std::vector<HPEN> pens;
  std::vector<HBRUSH> brushes;
  for (HDC& dc : dcs) dc = CreateCompatibleDC(HDC{});
  // A fresh context's own objects, learnt by swapping them out and back; put back at the end.
  const HBITMAP probeBitmap = CreateCompatibleBitmap(HDC{}, 1, 1);
  const HPEN probePen = CreatePen(PS_SOLID, 1, 0);
  const HBRUSH probeBrush = CreateSolidBrush(0);
  const HBITMAP stockBitmap = SelectObject(dcs[0], probeBitmap);
  const HPEN stockPen = SelectObject(dcs[0], probePen);
  const HBRUSH stockBrush = SelectObject(dcs[0], probeBrush);
  SelectObject(dcs[0], stockBitmap);
  SelectObject(dcs[0], stockPen);
  SelectObject(dcs[0], stockBrush);
  DeleteObject(probeBitmap);
  DeleteObject(probePen);
  DeleteObject(probeBrush);

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const HDC dc = dcs[pick(dcs.size())];
    switch (pick(9)) {
      case 0:
        bitmaps.push_back(CreateCompatibleBitmap(HDC{}, 1 + int(pick(8)), 1 + int(pick(8))));
        break;
      case 1:
        pens.push_back(CreatePen(PS_SOLID, int(pick(3)), RGB(pick(256), 0, 0)));
        break;
      case 2:
        brushes.push_back(CreateSolidBrush(RGB(0, pick(256), 0)));
        break;
      case 3:
        if (!bitmaps.empty()) SelectObject(dc, bitmaps[pick(bitmaps.size())]);
        break;
      case 4:
        if (!pens.empty()) SelectObject(dc, pens[pick(pens.size())]);
        break;
      case 5:
        if (!brushes.empty()) SelectObject(dc, brushes[pick(brushes.size())]);
        break;
      case 6: {
        // Deleting fails for an object still selected somewhere; the handle stays listed then.
        if (bitmaps.empty()) break;
        const size_t i = pick(bitmaps.size());
        if (DeleteObject(bitmaps[i])) bitmaps.erase(bitmaps.begin() + std::ptrdiff_t(i));
        break;
      }
      case 7: {
        if (pens.empty()) break;
        const size_t i = pick(pens.size());
        if (DeleteObject(pens[i])) pens.erase(pens.begin() + std::ptrdiff_t(i));
        break;
      }
      case 8:
        SelectObject(dc, stockBitmap);
        SelectObject(dc, stockPen);
        SelectObject(dc, stockBrush);
        break;
    }
    for (HDC each : dcs) ExpectPointersMatchHandles(each);
    if (HasFailure()) return;
  }

  for (HDC dc : dcs) {
    SelectObject(dc, stockBitmap);
    SelectObject(dc, stockPen);
    SelectObject(dc, stockBrush);
    DeleteDC(dc);
  }
  for (HBITMAP b : bitmaps) EXPECT_TRUE(DeleteObject(b));
  for (HPEN p : pens) EXPECT_TRUE(DeleteObject(p));
  for (HBRUSH b : brushes) EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(platform::LiveObjects(), before);
}

}  // namespace
}  // namespace larkspur
