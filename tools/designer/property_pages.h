// The Properties dialog: the control's standard property pages (Font, Color, Picture, in the
// order the type library lists them), each editing the properties of its kind for the selected
// buttons. OK and Apply make one undoable step each.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include <larkspur/ole.h>
#include <larkspur/typelib.h>

#include "tools/designer/canvas.h"
#include "tools/designer/document.h"

class QListWidget;
class QTabWidget;
class QLabel;

namespace larkspur::designer {

class PropertyPages : public QDialog {
  Q_OBJECT

 public:
  PropertyPages(QWidget* parent, Document* document, Editor* editor,
                std::vector<std::string> buttons);
  QTabWidget* tabs() const { return tabs_; }

 private:
  struct Pending {
    std::string property;
    Variant value;
  };
  QWidget* FontPage();
  QWidget* ColorPage();
  QWidget* PicturePage();
  // Names of the button's properties of one type, in interface order.
  static std::vector<std::string> PropertiesOf(typelib::ValueType type);
  Variant Value(const std::string& property) const;
  void Apply();

  Document* document_;
  Editor* editor_;
  std::vector<std::string> buttons_;
  std::vector<Pending> pending_;  // changes not applied yet, last one of a property wins
  QTabWidget* tabs_;
};

}  // namespace larkspur::designer
