// Choosing a font: the face by name (any name a form may carry, installed or not: the drawing
// layer maps the common ones to faces of similar metrics), the size in points with fractions,
// the style, and a preview drawn by a button itself.
#pragma once

#include <QDialog>
#include <optional>

#include <larkspur/ole.h>

class QCheckBox;
class QComboBox;
class QLabel;

namespace larkspur::designer {

class FontChooser : public QDialog {
  Q_OBJECT

 public:
  FontChooser(QWidget* parent, const Font& current);
  // The font as chosen so far; nothing while the size is not a size.
  std::optional<Font> Chosen() const;
  QComboBox* face() const { return face_; }
  QComboBox* size() const { return size_; }
  QLabel* preview() const { return preview_; }
  // Shows the chooser; the font picked, or nothing when the user cancelled.
  static std::optional<Font> Choose(QWidget* parent, const Font& current);

 private:
  void ShowPreview();

  Font base_;  // what the dialog does not edit (the character set) comes from here
  QComboBox* face_;
  QComboBox* size_;
  QCheckBox* bold_;
  QCheckBox* italic_;
  QCheckBox* underline_;
  QCheckBox* strikethrough_;
  QLabel* preview_;
};

}  // namespace larkspur::designer
