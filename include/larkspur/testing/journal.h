/// @file
/// Test aid (Larkspur::testing): a journal of what passes between a headless form and its
/// controls, in order, with the clock.
///
/// @code{.cpp}
///   testing::JournaledForm form(200, 100);  // a headless form that keeps its journal
///   headless::Site& ok = form.AddControl<Button>("OK", 10, 10, 80, 24);
///   ok.InitNew();
///   form.Click(ok);
///   form.EventLines();  // {"OK.MouseDown 1 0 40 12", "OK.MouseUp 1 0 40 12", "OK.Click"}
/// @endcode
///
/// A FormJournal watches any headless form (one loaded from a form file, say) for as long as it
/// lives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <larkspur/headless/form.h>

namespace larkspur::testing {

/// What a journal entry records.
enum class EntryKind : uint8_t {
  Notification,     ///< the form called the control: "MouseDown 1 0 5 6", "Timer timerOver"
  Event,            ///< the control raised an event to the program: "Click", "KeyDown 13 0"
  PropertyChanged,  ///< the control reported a changed property: "Caption"
  Keys,             ///< the control used the keystroke service: "{Tab}"
};

/// One line of the journal.
struct JournalEntry {
  int64_t time = 0;                          ///< the virtual clock, in milliseconds
  std::string site;                          ///< the site's name
  EntryKind kind = EntryKind::Notification;  ///< what it records
  std::string text;                          ///< the entry, as in the EntryKind examples
};

/// The text a notification is journaled with ("MouseDown 1 0 5 6", "AmbientChanged Font").
std::string TextOf(const NotificationArgs& args);
/// The text an event is journaled with ("Click", "KeyDown 13 0").
std::string TextOf(const headless::RaisedEvent& event);

/// Records what passes between a form and its controls while it lives (the form's observer).
class FormJournal final : public headless::FormObserver {
 public:
  /// Watches `form` until the journal is destroyed; the form must outlive it.
  explicit FormJournal(headless::Form& form);
  ~FormJournal() override;
  /// Not copyable: it is the form's observer.
  ///@{
  FormJournal(const FormJournal&) = delete;
  FormJournal& operator=(const FormJournal&) = delete;
  ///@}

  const std::vector<JournalEntry>& Entries() const { return entries_; }  ///< every entry
  /// The entries of one kind, as "<site>.<text>": "Command1.Click".
  std::vector<std::string> Lines(EntryKind kind) const;
  std::vector<std::string> EventLines() const { return Lines(EntryKind::Event); }  ///< the events
  /// Hands the entries over and starts anew; the changes and keystroke requests go with them.
  std::vector<JournalEntry> Take();
  void Clear() { Take(); }  ///< forgets every entry
  /// What is kept: `notifications` covers what the form sends, `events` what the controls raise,
  /// report and send as keystrokes. While it is off nothing of it is kept.
  void SetRecording(bool notifications, bool events);
  /// The keystroke requests made while events were recorded.
  const std::vector<String>& SentKeys() const { return sentKeys_; }
  /// The PropertyChanged keys a site reported while events were recorded.
  const std::vector<std::string>& Changes(const headless::Site& site) const;

  void Notified(const headless::Site& site, const NotificationArgs& args) override;
  void Raised(const headless::Site& site, const headless::RaisedEvent& event) override;
  void PropertyReported(const headless::Site& site, std::string_view key) override;
  void KeysRequested(const headless::Site& site, StringView keys) override;

 private:
  void Record(const headless::Site& site, EntryKind kind, std::string text);

  headless::Form& form_;
  headless::FormObserver* previous_;
  std::vector<JournalEntry> entries_;
  std::vector<String> sentKeys_;
  std::map<const headless::Site*, std::vector<std::string>> changes_;
  bool notifications_ = true;
  bool events_ = true;
};

/// A headless form with a journal of its own, from its creation on.
class JournaledForm : public headless::Form {
 public:
  /// As headless::Form.
  JournaledForm(int width, int height, int dpi = 96) : Form(width, height, dpi), journal_(*this) {}

  FormJournal& journal() { return journal_; }  ///< the journal
  /// The journal's members, as the form's own.
  ///@{
  const std::vector<JournalEntry>& Journal() const { return journal_.Entries(); }
  std::vector<std::string> Lines(EntryKind kind) const { return journal_.Lines(kind); }
  std::vector<std::string> EventLines() const { return journal_.EventLines(); }
  std::vector<JournalEntry> TakeJournal() { return journal_.Take(); }
  void ClearJournal() { journal_.Clear(); }
  void SetJournaling(bool notifications, bool events) {
    journal_.SetRecording(notifications, events);
  }
  const std::vector<String>& SentKeys() const { return journal_.SentKeys(); }
  const std::vector<std::string>& Changes(const headless::Site& site) const {
    return journal_.Changes(site);
  }
  ///@}

 private:
  FormJournal journal_;
};

}  // namespace larkspur::testing

namespace larkspur::headless {
// The journal's names as tests written against the headless form have always spelt them.
using testing::EntryKind;
using testing::JournalEntry;
}  // namespace larkspur::headless
