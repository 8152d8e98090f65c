// Forms, buttons, pictures and drawing objects on several threads at once.
//
// Each thread works on objects of its own, as the library allows: loading forms (with their
// pictures and fonts), clicking, fading, rendering and destroying them, and making and deleting
// drawing objects by the hundred. What they draw must be what the same steps draw on one thread,
// and the object counts must come back exact. Objects are also handed from one thread to
// another between uses. Under ThreadSanitizer (scripts/tsan.sh) these tests are where a race in
// the shared tables, pools or caches shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "larkspur/formfile.h"
#include "larkspur/gdi.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "platform/picture_io.h"

namespace larkspur {
namespace {

using namespace gdi;
namespace fs = std::filesystem;

constexpr int kThreads = 4;

const fs::path kExamples = fs::path(LARKSPUR_SOURCE_DIR) / "examples";
const char* const kForms[] = {"dialog.json", "toolbar.json", "fading.json", "mac.json",
                              "toggles.json"};

// Runs `body(thread)` on kThreads threads at once and waits for all of them.
void OnThreads(const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(body, t);
  for (std::thread& thread : threads) thread.join();
}

// One form's life in two halves. First loaded with its pictures, put in its file's states and
// every button clicked; then every button fading, the clock run so that fade and hover ticks
// repaint, and the form composed into what the user would see at the end.
std::unique_ptr<formfile::FormDocument> Begin(const char* name) {
  auto document = std::make_unique<formfile::FormDocument>(formfile::LoadForm(kExamples / name));
  formfile::ApplyStates(*document);
  for (const formfile::FormDocument::Entry& entry : document->controls)
    document->form->Click(*entry.site);
  return document;
}
std::vector<uint32_t> Finish(formfile::FormDocument& document) {
  for (const formfile::FormDocument::Entry& entry : document.controls)
    entry.site->As<Button>().StartFading();
  document.form->Advance(420);
  return document.form->Compose();
}
std::vector<uint32_t> LiveThrough(const char* name) {
  return Finish(*Begin(name));
}

// The pixels each form ends with when its life is lived on one thread, with no other at work.
const std::vector<std::vector<uint32_t>>& Reference() {
  static const std::vector<std::vector<uint32_t>> pixels = [] {
    std::vector<std::vector<uint32_t>> all;
    for (const char* name : kForms) all.push_back(LiveThrough(name));
    return all;
  }();
  return pixels;
}

// What the threads are compared with is a drawing, not an empty or one-colour form.
TEST(Threads, TheReferenceFormsDrawSomething) {
  for (const std::vector<uint32_t>& pixels : Reference()) {
    ASSERT_FALSE(pixels.empty());
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()),
              std::ptrdiff_t(pixels.size()));
  }
}

TEST(Threads, FormsLivedOnSeveralThreadsDrawWhatOneThreadDraws) {
  const auto& reference = Reference();
  const platform::ObjectCounts before = platform::LiveObjects();
  std::array<std::string, kThreads> failures;
  OnThreads([&](int t) {
    for (int round = 0; round < 20; ++round) {
      for (size_t f = 0; f < std::size(kForms); ++f) {
        // Each thread takes the forms in its own order, so different work overlaps.
        const size_t which = (f + size_t(t)) % std::size(kForms);
        if (LiveThrough(kForms[which]) != reference[which] && failures[size_t(t)].empty())
          failures[size_t(t)] = std::string(kForms[which]) + " drew other pixels";
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[size_t(t)], "") << "thread " << t;
  EXPECT_EQ(platform::LiveObjects(), before) << platform::Describe(platform::LiveObjects());
}

// A queue of work from one thread to the next: what the producer made, the consumer uses next.
template <typename T>
class HandOver {
 public:
  void Put(T item) {
    std::lock_guard lock(mutex_);
    items_.push(std::move(item));
    ready_.notify_one();
  }
  T Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty(); });
    T item = std::move(items_.front());
    items_.pop();
    return item;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::queue<T> items_;
};

// A form loaded and clicked on one thread, then faded, rendered and destroyed on another; its
// pictures and drawing objects go along with it.
TEST(Threads, AFormHandedToAnotherThreadCarriesOn) {
  const auto& reference = Reference();
  const platform::ObjectCounts before = platform::LiveObjects();
  std::array<HandOver<std::unique_ptr<formfile::FormDocument>>, kThreads> queues;
  std::array<int, kThreads> mismatches{};
  constexpr int kForEach = 10;
  OnThreads([&](int t) {
    for (int i = 0; i < kForEach; ++i)
      queues[size_t((t + 1) % kThreads)].Put(Begin(kForms[size_t(i + t) % std::size(kForms)]));
    // The previous thread's forms, in the order it made them.
    for (int i = 0; i < kForEach; ++i) {
      std::unique_ptr<formfile::FormDocument> document = queues[size_t(t)].Take();
      const size_t which = size_t(i + (t + kThreads - 1) % kThreads) % std::size(kForms);
      mismatches[size_t(t)] += Finish(*document) != reference[which];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
  EXPECT_EQ(platform::LiveObjects(), before);
}

// Drawing objects made on every thread at once are all counted, whichever thread deletes them;
// threads that end leave nothing behind.
TEST(Threads, ObjectCountsStayExact) {
  const platform::ObjectCounts before = platform::LiveObjects();
  constexpr int kEach = 300;  // past a thread's own free slots, so threads trade with the tables
  struct Made {
    std::vector<HPEN> pens;
    std::vector<HBRUSH> brushes;
    std::vector<HBITMAP> bitmaps;
    std::vector<HDC> dcs;
  };
  std::array<Made, kThreads> made;
  OnThreads([&](int t) {
    Made& mine = made[size_t(t)];
    for (int i = 0; i < kEach; ++i) {
      mine.pens.push_back(CreatePen(PS_SOLID, 1, RGB(t, i % 256, 0)));
      mine.brushes.push_back(CreateSolidBrush(RGB(i % 256, t, 0)));
      mine.bitmaps.push_back(CreateCompatibleBitmap(HDC{}, 8 + i % 5, 4));
      mine.dcs.push_back(i % 3 == 0 ? GetDC(HWND{}) : CreateCompatibleDC(HDC{}));
    }
  });
  platform::ObjectCounts want = before;
  want.pens += kThreads * kEach;
  want.brushes += kThreads * kEach;
  want.bitmaps += kThreads * kEach;
  constexpr int kScreens = (kEach + 2) / 3;  // every third context
  want.screenDcs += kThreads * kScreens;
  want.dcs += kThreads * (kEach - kScreens);
  EXPECT_EQ(platform::LiveObjects(), want);

  // Each thread deletes what the next one made, and checks the handles are stale afterwards.
  std::array<int, kThreads> failures{};
  OnThreads([&](int t) {
    Made& theirs = made[size_t((t + 1) % kThreads)];
    for (int i = 0; i < kEach; ++i) {
      const bool deleted = DeleteObject(theirs.pens[size_t(i)]) &&
                           DeleteObject(theirs.brushes[size_t(i)]) &&
                           DeleteObject(theirs.bitmaps[size_t(i)]) &&
                           (i % 3 == 0 ? ReleaseDC(HWND{}, theirs.dcs[size_t(i)]) == 1
                                       : DeleteDC(theirs.dcs[size_t(i)]));
      failures[size_t(t)] += !deleted;
    }
    for (int i = 0; i < kEach; ++i) {
      failures[size_t(t)] += DeleteObject(theirs.pens[size_t(i)]);
      failures[size_t(t)] += platform::Resolve(theirs.bitmaps[size_t(i)]) != nullptr;
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
  EXPECT_EQ(platform::LiveObjects(), before);

  // Slots freed on threads that have ended serve new objects; the old handles stay stale.
  std::vector<HPEN> again;
  for (int i = 0; i < kThreads * kEach; ++i) again.push_back(CreatePen(PS_SOLID, 1, 0));
  for (const Made& m : made)
    for (HPEN pen : m.pens) EXPECT_EQ(platform::Resolve(pen), nullptr);
  for (HPEN pen : again) EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(platform::LiveObjects(), before);
}

// A copy that shares its source's block may go to another thread and be read there while the
// source is drawn on: the copy keeps the pixels it was made with.
TEST(Threads, ACopyReadOnAnotherThreadKeepsItsPixels) {
  constexpr int kW = 256, kH = 64;
  const HDC dc = CreateCompatibleDC(HDC{});
  const HBITMAP surface = CreateCompatibleBitmap(HDC{}, kW, kH);
  const HBITMAP kept = SelectObject(dc, surface);
  for (int round = 0; round < 20; ++round) {
    const HBRUSH brush = CreateSolidBrush(RGB(round, 100, 200));
    const RECT all{0, 0, kW, kH};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    const HBITMAP copy = platform::CopyBitmapDeferred(surface);
    ASSERT_TRUE(copy);
    auto reader = std::async(std::launch::async, [copy, round] {
      int wrong = 0;
      for (int pass = 0; pass < 20; ++pass) {
        const platform::Bitmap& b = platform::Resolve(copy)->ForReading();
        for (size_t i = 0; i < b.Count(); ++i) wrong += (b.Data()[i] & 0xFFFFFF) != RGB(round, 100, 200);
      }
      return DeleteObject(copy) ? wrong : -1;
    });
    // Drawn on at once, while the copy is being read.
    const HBRUSH other = CreateSolidBrush(RGB(255, round, 0));
    const RECT part{3, 3, 40, 30};
    FillRect(dc, &part, other);
    DeleteObject(other);
    EXPECT_EQ(reader.get(), 0) << "round " << round;
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, round, 0));
  }
  SelectObject(dc, kept);
  DeleteObject(surface);
  DeleteDC(dc);
}

// Pictures decoded on several threads at once are the same pictures.
TEST(Threads, PicturesDecodeOnEveryThread) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(kExamples / "pictures"))
    if (entry.path().extension() == ".png") files.push_back(entry.path().string());
  ASSERT_FALSE(files.empty());
  auto pixelsOf = [](const std::string& path) {
    std::string error;
    const PictureRef picture = platform::LoadPictureFile(path, &error);
    if (!picture) return std::vector<uint32_t>{};
    return platform::Resolve(HBITMAP{picture->Handle()})->ForReading().Pixels();
  };
  std::vector<std::vector<uint32_t>> reference;
  for (const std::string& file : files) reference.push_back(pixelsOf(file));
  std::array<int, kThreads> mismatches{};
  OnThreads([&](int t) {
    for (int round = 0; round < 10; ++round)
      for (size_t i = 0; i < files.size(); ++i)
        mismatches[size_t(t)] += pixelsOf(files[i]) != reference[i];
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace larkspur
