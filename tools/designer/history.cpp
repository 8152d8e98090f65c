#include "tools/designer/history.h"

#include <QUndoStack>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace larkspur::designer {

// ---------------------------------------------------------------------------------------------
// FormText
// ---------------------------------------------------------------------------------------------
namespace {

constexpr std::string_view kFormStart = R"({"form":)";
constexpr std::string_view kControlsStart = R"(,"controls":[)";
// What a piece costs beyond its characters: the string, the shared count, the allocator.
constexpr size_t kPieceOverhead = 64;

[[noreturn]] void NotOurText() {
  throw std::logic_error("the form's text is not as the form-file writer writes it");
}

// The end of the JSON object or array that starts at `at`; strings are skipped whole, so
// brackets inside them do not count.
size_t EndOfValue(std::string_view text, size_t at) {
  if (at >= text.size() || (text[at] != '{' && text[at] != '[')) NotOurText();
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        for (++i; i < text.size() && text[i] != '"'; ++i)
          if (text[i] == '\\') ++i;
        break;
      case '{':
      case '[':
        ++depth;
        break;
      case '}':
      case ']':
        if (--depth == 0) return i + 1;
        break;
      default:
        break;
    }
  }
  NotOurText();
}

Piece MakePiece(std::string_view text) {
  return std::make_shared<const std::string>(text);
}

size_t Cost(const Piece& piece) {
  return piece ? piece->size() + kPieceOverhead : 0;
}

}  // namespace

FormText FormText::Split(std::string_view text) {
  FormText out;
  if (text.substr(0, kFormStart.size()) != kFormStart) NotOurText();
  size_t at = kFormStart.size();
  const size_t formEnd = EndOfValue(text, at);
  out.form = MakePiece(text.substr(at, formEnd - at));
  at = formEnd;
  if (text.substr(at, kControlsStart.size()) != kControlsStart) NotOurText();
  at += kControlsStart.size();
  while (at < text.size() && text[at] != ']') {
    const size_t end = EndOfValue(text, at);
    out.controls.push_back(MakePiece(text.substr(at, end - at)));
    at = end;
    if (at < text.size() && text[at] == ',') ++at;
  }
  if (text.substr(at, 2) != "]}") NotOurText();
  return out;
}

std::string FormText::Join() const {
  size_t size = kFormStart.size() + (form ? form->size() : 2) + kControlsStart.size() + 2;
  for (const Piece& c : controls) size += c->size() + 1;
  std::string text;
  text.reserve(size);
  text += kFormStart;
  text += form ? *form : std::string("{}");
  text += kControlsStart;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (i) text += ',';
    text += *controls[i];
  }
  text += "]}";
  return text;
}

// ---------------------------------------------------------------------------------------------
// Difference
// ---------------------------------------------------------------------------------------------
Difference Difference::Between(const FormText& before, FormText& after) {
  Difference d;
  if (before.form && after.form && *before.form == *after.form)
    after.form = before.form;
  else
    d.form_ = {before.form, after.form};

  if (before.controls.size() == after.controls.size()) {
    for (size_t i = 0; i < before.controls.size(); ++i) {
      const Piece& b = before.controls[i];
      Piece& a = after.controls[i];
      if (b == a) continue;
      if (*b == *a) {
        a = b;
      } else {
        d.changed_.push_back({i, {b, a}});
      }
    }
    return d;
  }
  // Controls came or went: each piece whose text is still there is kept once, wherever it went.
  std::unordered_map<std::string_view, Piece> kept;
  for (const Piece& b : before.controls) kept.emplace(*b, b);
  for (Piece& a : after.controls)
    if (auto it = kept.find(*a); it != kept.end()) a = it->second;
  d.lists_ = std::make_shared<Lists>(Lists{before.controls, after.controls});
  return d;
}

FormText Difference::Apply(FormText text, bool forward) const {
  if (form_.before || form_.after) text.form = forward ? form_.after : form_.before;
  if (lists_) {
    text.controls = forward ? lists_->after : lists_->before;
    return text;
  }
  for (const Changed& c : changed_) {
    if (c.index >= text.controls.size()) throw std::logic_error("a step of another document");
    text.controls[c.index] = forward ? c.piece.after : c.piece.before;
  }
  return text;
}

bool Difference::Absorb(const Difference& next) {
  if (lists_ || next.lists_) return false;
  if (next.form_.before || next.form_.after) {
    if (form_.before || form_.after)
      form_.after = next.form_.after;
    else
      form_ = next.form_;
  }
  // Both sorted by index: one pass puts them together.
  std::vector<Changed> merged;
  merged.reserve(changed_.size() + next.changed_.size());
  size_t i = 0, j = 0;
  while (i < changed_.size() || j < next.changed_.size()) {
    if (j == next.changed_.size() ||
        (i < changed_.size() && changed_[i].index < next.changed_[j].index)) {
      merged.push_back(changed_[i++]);
    } else if (i == changed_.size() || next.changed_[j].index < changed_[i].index) {
      merged.push_back(next.changed_[j++]);
    } else {
      merged.push_back({changed_[i].index, {changed_[i].piece.before, next.changed_[j].piece.after}});
      ++i, ++j;
    }
  }
  // A piece back where it began is no change at all.
  std::erase_if(merged, [](const Changed& c) { return *c.piece.before == *c.piece.after; });
  if (form_.before && form_.after && *form_.before == *form_.after) form_ = {};
  changed_ = std::move(merged);
  return true;
}

size_t Difference::Bytes() const {
  size_t bytes = sizeof(Difference) + Cost(form_.before) + Cost(form_.after);
  for (const Changed& c : changed_)
    bytes += sizeof(Changed) + Cost(c.piece.before) + Cost(c.piece.after);
  if (lists_) {
    // The lists share most pieces with each other and with the document; a piece that is in
    // one list only is this step's own.
    std::unordered_map<const std::string*, int> seen;
    for (const Piece& p : lists_->before) ++seen[p.get()];
    for (const Piece& p : lists_->after) ++seen[p.get()];
    bytes += (lists_->before.size() + lists_->after.size()) * sizeof(Piece);
    for (const Piece& p : lists_->before)
      if (seen[p.get()] == 1) bytes += Cost(p);
    for (const Piece& p : lists_->after)
      if (seen[p.get()] == 1) bytes += Cost(p);
  }
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------------------------
// One undoable step. It has happened when it is pushed, so its first redo does nothing.
class History::Step : public QUndoCommand {
 public:
  Step(History& history, Difference difference, const QString& label, const QString& merge)
      : QUndoCommand(label), history_(history), difference_(std::move(difference)),
        merge_(merge), bytes_(difference_.Bytes()) {}

  void undo() override {
    if (history_.rebuilding_) return;
    Go(difference_.Undo(history_.current_));
  }
  void redo() override {
    if (std::exchange(first_, false) || history_.rebuilding_) return;
    Go(difference_.Redo(history_.current_));
  }
  int id() const override { return merge_.isEmpty() ? -1 : 1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const Step*>(other);
    if (history_.rebuilding_ || next->merge_ != merge_ || !difference_.Absorb(next->difference_))
      return false;
    bytes_ = difference_.Bytes();
    // Moved back where they were: the step goes (QUndoStack deletes an obsolete one).
    if (difference_.Empty()) setObsolete(true);
    return true;
  }

  size_t Bytes() const { return bytes_; }
  // The same step again, for a stack that is made anew.
  Step* Copy() const { return new Step(history_, difference_, text(), merge_); }

 private:
  void Go(FormText to) {
    if (history_.restore_(to)) history_.current_ = std::move(to);
  }

  History& history_;
  Difference difference_;
  QString merge_;
  size_t bytes_;
  bool first_ = true;
};

History::History(QUndoStack& stack, std::function<bool(const FormText&)> restore)
    : stack_(stack), restore_(std::move(restore)) {}

void History::Reset(std::function<FormText()> take) {
  stack_.clear();
  current_ = {};
  take_ = std::move(take);
  if (std::exchange(dropped_, 0) != 0) emit droppedChanged(0);
}

const FormText& History::Current() {
  if (take_) current_ = std::exchange(take_, {})();
  return current_;
}

bool History::Record(const QString& label, const FormText& before, FormText after,
                     const QString& merge) {
  Difference difference = Difference::Between(before, after);
  current_ = std::move(after);
  if (difference.Empty()) return false;
  stack_.push(new Step(*this, std::move(difference), label, merge));
  Trim();
  return true;
}

size_t History::Bytes() const {
  size_t bytes = 0;
  for (int i = 0; i < stack_.count(); ++i)
    bytes += static_cast<const Step*>(stack_.command(i))->Bytes();
  return bytes;
}

void History::SetBudget(size_t bytes) {
  budget_ = bytes;
  Trim();
}

// The oldest steps go until the rest take three quarters of the budget, so that a history at
// its budget is not made anew on every step. The newest step always stays.
void History::Trim() {
  if (Bytes() <= budget_ || stack_.count() < 2) return;
  std::vector<const Step*> steps;
  for (int i = 0; i < stack_.count(); ++i) steps.push_back(static_cast<const Step*>(stack_.command(i)));
  size_t kept = 0;
  int first = int(steps.size());
  while (first > 1 && kept + steps[size_t(first - 1)]->Bytes() <= budget_ / 4 * 3)
    kept += steps[size_t(--first)]->Bytes();
  if (first == int(steps.size())) first = int(steps.size()) - 1;
  // Steps that can still be redone are never the oldest ones.
  first = std::min(first, stack_.index());
  if (first <= 0) return;

  // QUndoStack cannot let go of its oldest commands: it is made anew from copies of the rest,
  // with nothing undone or redone on the way.
  std::vector<Step*> copies;
  for (size_t i = size_t(first); i < steps.size(); ++i) copies.push_back(steps[i]->Copy());
  const int index = stack_.index() - first;
  const int clean = stack_.cleanIndex() - first;
  const bool cleanKept = stack_.cleanIndex() >= first;
  rebuilding_ = true;
  stack_.clear();
  for (Step* step : copies) stack_.push(step);
  if (cleanKept) {
    stack_.setIndex(clean);
    stack_.setClean();
  } else {
    stack_.resetClean();
  }
  stack_.setIndex(std::max(index, 0));
  rebuilding_ = false;
  dropped_ += first;
  emit droppedChanged(dropped_);
}

}  // namespace larkspur::designer
