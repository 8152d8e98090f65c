// Choosing a colour: the desktop colours by name (they follow the scheme) or any RGB colour.
#pragma once

#include <QDialog>
#include <optional>

#include <larkspur/types.h>

class QListWidget;

namespace larkspur::designer {

class ColorChooser : public QDialog {
  Q_OBJECT

 public:
  ColorChooser(QWidget* parent, OLE_COLOR current);
  OLE_COLOR Chosen() const { return chosen_; }
  // Shows the chooser; the colour picked, or nothing when the user cancelled.
  static std::optional<OLE_COLOR> Choose(QWidget* parent, OLE_COLOR current);

 private:
  OLE_COLOR chosen_;
  QListWidget* list_;
};

}  // namespace larkspur::designer
