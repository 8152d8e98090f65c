// The rows of the property browser: which rows a selection has, and for each its value as
// shown, its help text, whether it differs from its default (shown in bold), and its reset.
//
// A button's rows are the host's own ((Name), Left, Top, Width, Height) and the button's
// properties in interface order, but for those only a running program has (hwnd). The form's
// rows are its size, font, background and its default and cancel buttons.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include <larkspur/typelib.h>

#include "tools/designer/document.h"

namespace larkspur::designer {

enum class RowKind {
  Name,
  Left,
  Top,
  Width,
  Height,
  FormWidth,
  FormHeight,
  FormFont,
  FormBackColor,
  FormDefault,
  FormCancel,
  Member,
};

struct Row {
  QString name;
  RowKind kind;
  const typelib::Member* member = nullptr;  // RowKind::Member only

  // The type the row's value has, as its editor sees it; the host's numbers are Long.
  typelib::ValueType Type() const;
  bool ReadOnly() const { return member && member->access == typelib::Access::ReadOnly; }
};

// The rows for `buttons` selected buttons; none: the form's.
std::vector<Row> RowsFor(size_t buttons);

// What the browser shows under the grid for a row (rich text).
QString HelpText(const Row& row);

// The value as the grid shows it: the value the buttons share, or "" where they differ.
QString ValueText(const Row& row, Document& document, const std::vector<headless::Site*>& sites);

// Whether a row's value is not the one a saved form leaves out, for any of the buttons (or the
// form); nothing for the rows that have no such default (the host's geometry and names, the
// form's size).
std::optional<bool> DiffersFromDefault(const Row& row, Document& document,
                                       const std::vector<headless::Site*>& sites);
// Both at once, from one look at each button's value: what the grid shows of a row.
struct RowShown {
  QString text;
  bool bold = false;
};
RowShown ShowRow(const Row& row, Document& document, const std::vector<headless::Site*>& sites);
// Puts the default back into one button (null: the form); a failure message, or "".
QString ResetRow(const Row& row, Document& document, headless::Site* site);

// The colour a value shows as, when it differs from the one it draws in: a sentence for the
// grid's tooltip and the help text; "" when they are the same.
QString DrawnColorNote(const Row& row, OLE_COLOR value);

// When Picture is set on a button whose four state pictures are still a new button's empty
// pictures (which hide Picture in their states), they are cleared so that Picture shows in
// every state; true when that was done.
bool ClearNewStatePictures(Button& button);

}  // namespace larkspur::designer
