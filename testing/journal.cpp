// The journal of a headless form.
#include "larkspur/testing/journal.h"

#include "hosts/headless/journal.h"

namespace larkspur::testing {

// What follows the name depends on the kind: KeyDown with code 13 and shift 1 adds " 13 1", while
// kinds without a case add nothing.
std::string TextOf(const NotificationArgs& args) {
  std::string text(NameOf(args.what));
  switch (args.what) {
    case Notification::MouseDown:
    case Notification::MouseMove:
    case Notification::MouseUp:
      return text + " " + headless::MouseArgs(args.code, args.shift, args.x, args.y);
    case Notification::KeyDown:
    case Notification::KeyUp:
      return text + " " + std::to_string(args.code) + " " + std::to_string(args.shift);
    case Notification::KeyPress:
    case Notification::AccessKeyPress:
      return text + " " + std::to_string(args.code);
    case Notification::AmbientChanged:
    case Notification::Timer:
      return text + " " + std::string(args.name);
    default:
      return text;
  }
}

std::string TextOf(const headless::RaisedEvent& event) {
  std::string text(event.name);
  switch (event.args) {
    case headless::RaisedEvent::Args::NoArgs:
      return text;
    case headless::RaisedEvent::Args::Key:
      return text + " " + std::to_string(event.code) + " " + std::to_string(event.shift);
    case headless::RaisedEvent::Args::Char:
      return text + " " + std::to_string(event.code);
    case headless::RaisedEvent::Args::Mouse:
      return text + " " + headless::MouseArgs(event.code, event.shift, event.x, event.y);
  }
  return text;
}

// Takes over as the form's observer and passes nothing on to the previous one, which the
// destructor puts back. The form must outlive the journal, and nested journals must end in reverse
// order, or a destroyed one would be set as observer again.
FormJournal::FormJournal(headless::Form& form) : form_(form), previous_(form.Observer()) {
  form.SetObserver(this);
}

FormJournal::~FormJournal() {
  form_.SetObserver(previous_);
}

void FormJournal::Record(const headless::Site& site, EntryKind kind, std::string text) {
  entries_.push_back({form_.Now(), site.Name(), kind, std::move(text)});
}

std::vector<std::string> FormJournal::Lines(EntryKind kind) const {
  std::vector<std::string> out;
  for (const JournalEntry& e : entries_)
    if (e.kind == kind) out.push_back(e.site + "." + e.text);
  return out;
}

// Also empties the sent keys and the per-site changes, which are not part of the result;
// references into those lists are invalid afterwards.
std::vector<JournalEntry> FormJournal::Take() {
  std::vector<JournalEntry> taken = std::move(entries_);
  // A moved-from vector has unspecified contents, so it is cleared explicitly.
  entries_.clear();
  sentKeys_.clear();
  changes_.clear();
  return taken;
}

// The events flag also governs property reports and key requests; entries already recorded stay.
void FormJournal::SetRecording(bool notifications, bool events) {
  notifications_ = notifications;
  events_ = events;
}

const std::vector<std::string>& FormJournal::Changes(const headless::Site& site) const {
  // Static, so the reference returned for a site with no changes stays valid after the call.
  static const std::vector<std::string> none;
  const auto it = changes_.find(&site);
  return it == changes_.end() ? none : it->second;
}

// Moves come in streams: their text is made only while it is kept.
void FormJournal::Notified(const headless::Site& site, const NotificationArgs& args) {
  if (notifications_) Record(site, EntryKind::Notification, TextOf(args));
}

void FormJournal::Raised(const headless::Site& site, const headless::RaisedEvent& event) {
  if (events_) Record(site, EntryKind::Event, TextOf(event));
}

void FormJournal::PropertyReported(const headless::Site& site, std::string_view key) {
  if (!events_) return;  // a long run with it off must not grow
  // Kept per site as bare keys in order of arrival, repeats included, beside the time-stamped
  // entry.
  changes_[&site].emplace_back(key);
  Record(site, EntryKind::PropertyChanged, std::string(key));
}

void FormJournal::KeysRequested(const headless::Site& site, StringView keys) {
  if (!events_) return;
  Record(site, EntryKind::Keys, ToUtf8(keys));
  // The entry holds UTF-8 text; this list keeps the keys unconverted.
  sentKeys_.emplace_back(keys);
}

}  // namespace larkspur::testing
