// larkspur_soak: a long run of real input on the headless host, to show that nothing
// accumulates. Every style is shown in every state (normal, hover, pressed, focused, toggled
// on, disabled) through the input a user gives, with a caption changed through dispatch on each
// round, until the requested number of repaints has been asked for (default 10^6). Resident
// memory (from /proc/self/statm) is reported at the start, after a warm-up and at the end, and
// the live drawing objects once the form is gone.
//
//   larkspur_soak [REPAINTS] [--journal]
//
// --journal keeps a journal of the form (its entries are then expected to grow). Exit code 1
// when drawing objects outlive the form or the arguments are wrong.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/dispatch.h"
#include "larkspur/headless/form.h"
#include "larkspur/testing/journal.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

constexpr int kStyles = 10;
constexpr int kStates = 6;  // the paints of one button in one round
constexpr int kWidth = 96, kHeight = 30, kGap = 4;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return -1;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One round: every button through every state, each state painted once.
void Round(headless::Form& form, std::vector<headless::Site*>& sites, int round) {
  const String captions[] = {u"&Soak", u"S&oak it"};
  for (headless::Site* site : sites) {
    const int cx = site->Left() + kWidth / 2, cy = site->Top() + kHeight / 2;
    form.MovePointer(form.Width() - 1, form.Height() - 1);  // away: normal (or toggled on)
    form.Advance(10);
    site->Paint();
    form.MovePointer(cx, cy);  // hover, once the poll has seen the pointer
    form.Advance(10);
    site->Paint();
    form.Press();  // pressed, and the focus
    site->Paint();
    form.Release();  // a click: toggles, raises Click
    site->Paint();
    form.MovePointer(form.Width() - 1, form.Height() - 1);  // focused, not hovered
    form.Advance(10);
    site->Paint();
    site->Disable();
    site->Paint();
    site->Enable();
    dispatch::PutProperty(site->As<Button>(), "Caption", Variant(captions[round & 1]));
  }
}

}  // namespace
}  // namespace larkspur

int main(int argc, char** argv) {
  using namespace larkspur;
  long long repaints = 1000000;
  bool journal = false;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--journal") == 0) {
      journal = true;
    } else if (const long long n = std::strtoll(argv[i], &end, 10); *end == '\0' && n > 0) {
      repaints = n;
    } else {
      std::fprintf(stderr, "usage: larkspur_soak [REPAINTS] [--journal]\n");
      return 1;
    }
  }
  const long long perRound = kStyles * kStates;
  const long long rounds = (repaints + perRound - 1) / perRound;
  const long long warmup = std::max(1LL, rounds / 100);

  const platform::ObjectCounts before = platform::LiveObjects();
  const double start = ResidentMiB();
  double warm = 0, end = 0;
  size_t journalEntries = 0;
  const auto t0 = std::chrono::steady_clock::now();
  {
    testing::JournaledForm form(5 * (kWidth + kGap) + kGap, 2 * (kHeight + kGap) + kGap);
    form.SetJournaling(journal, journal);
    std::vector<headless::Site*> sites;
    for (int style = 0; style < kStyles; ++style) {
      headless::Site& site = form.AddControl<Button>(
          "S" + std::to_string(style), kGap + (style % 5) * (kWidth + kGap),
          kGap + (style / 5) * (kHeight + kGap), kWidth, kHeight);
      site.InitNew();
      Button& button = site.As<Button>();
      button.put_Appearance(style);
      button.put_ToggleMode(kTrue);
      button.put_ShowFocus(kTrue);
      site.Show();
      sites.push_back(&site);
    }
    for (long long r = 0; r < rounds; ++r) {
      Round(form, sites, int(r));
      if (r + 1 == warmup) warm = ResidentMiB();
    }
    end = ResidentMiB();
    journalEntries = form.Journal().size();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const platform::ObjectCounts after = platform::LiveObjects();
  const bool leaked = !(after == before);

  std::printf("repaints asked for   %lld (%lld rounds of %d styles x %d states), %.1f s\n",
              rounds * perRound, rounds, kStyles, kStates, seconds);
  std::printf("journal              %s, %zu entries at the end\n", journal ? "on" : "off",
              journalEntries);
  std::printf("resident memory      start %.2f MiB, after warm-up (%lld rounds) %.2f MiB, end %.2f MiB\n",
              start, warmup, warm, end);
  std::printf("growth after warm-up %.2f MiB\n", end - warm);
  std::printf("drawing objects      before the form: %s\n", platform::Describe(before).c_str());
  std::printf("                     after the form:  %s%s\n", platform::Describe(after).c_str(),
              leaked ? "  (LEAKED)" : "");
  return leaked ? 1 : 0;
}
