// The undo history: the document's text kept in pieces, steps that hold only the pieces they
// change, repeated nudges merged into one step, and a memory budget past which the oldest steps
// are dropped (the history view says so).
//
// A form's text is its "form" object and one text per control. A step that moves one button of
// a thousand keeps that button's text twice, before and after; the other pieces are shared with
// the document's current text.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoCommand>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QUndoStack;

namespace larkspur::designer {

using Piece = std::shared_ptr<const std::string>;

// A form's text in pieces.
struct FormText {
  Piece form;                   // the "form" object
  std::vector<Piece> controls;  // each control, in z-order

  // The pieces of the one-line text formfile::FormToJson writes with a negative indent.
  static FormText Split(std::string_view text);
  // The whole text again, for loading.
  std::string Join() const;
};

// What one step changed.
class Difference {
 public:
  // The pieces of `after` equal to pieces of `before` become those pieces, so that they are
  // kept once.
  static Difference Between(const FormText& before, FormText& after);
  bool Empty() const { return !form_.before && changed_.empty() && !lists_; }
  FormText Undo(FormText text) const { return Apply(std::move(text), false); }
  FormText Redo(FormText text) const { return Apply(std::move(text), true); }
  // `next` taken into this one, as one step from this one's start to the end of `next`; false
  // (and nothing changed) when they do not combine.
  bool Absorb(const Difference& next);
  // The memory the step's own pieces take, each counted in full.
  size_t Bytes() const;

 private:
  struct Pair {
    Piece before, after;
  };
  struct Changed {
    size_t index;
    Pair piece;
  };
  struct Lists {
    std::vector<Piece> before, after;
  };
  FormText Apply(FormText text, bool forward) const;

  Pair form_;                     // both null when the form's own members stayed
  std::vector<Changed> changed_;  // by index, when the number of controls stayed
  std::shared_ptr<Lists> lists_;  // the whole lists, when controls came or went
};

// The history of one document, on the window's undo stack.
class History : public QObject {
  Q_OBJECT

 public:
  // Enough for thousands of ordinary steps, and for a few dozen that each change every button
  // of a form of thousands.
  static constexpr size_t kDefaultBudget = size_t(32) << 20;

  // `restore` puts the document back to a text (undo and redo), false when it cannot (a
  // picture file the text names is gone): the document then stays as it was, and so does the
  // history's text of it.
  History(QUndoStack& stack, std::function<bool(const FormText&)> restore);

  // A new document, and no steps: its text is taken by `take` when first needed (at the first
  // edit), so that opening a form and only looking at it costs nothing here.
  void Reset(std::function<FormText()> take);
  // The document's text as the last step left it.
  const FormText& Current();
  // The document changed without a step (nothing an undo should take back).
  void Replace(FormText text) {
    current_ = std::move(text);
    take_ = {};
  }
  // Records a step from `before` to `after`, the document as it is now; returns false (and
  // records nothing) when nothing changed. Steps in a row with the same non-empty `merge` key
  // become one, as repeated nudges of the same buttons do.
  bool Record(const QString& label, const FormText& before, FormText after,
              const QString& merge = {});

  size_t Bytes() const;
  size_t Budget() const { return budget_; }
  void SetBudget(size_t bytes);
  // How many of the oldest steps were dropped to keep within the budget.
  int Dropped() const { return dropped_; }

 signals:
  void droppedChanged(int dropped);

 private:
  class Step;
  void Trim();

  QUndoStack& stack_;
  std::function<bool(const FormText&)> restore_;
  FormText current_;
  std::function<FormText()> take_;  // the text of a document not yet taken
  size_t budget_ = kDefaultBudget;
  int dropped_ = 0;
  bool rebuilding_ = false;  // steps are put back on the stack: nothing is undone or redone
};

}  // namespace larkspur::designer
