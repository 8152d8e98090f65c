// Choosing a picture file for a button: a file chooser with a preview, and for a file outside
// the form's folder the question whether to copy it in or embed it.
#pragma once

#include <QFileDialog>
#include <filesystem>

#include <larkspur/ole.h>

#include "tools/designer/document.h"

class QLabel;

namespace larkspur::designer {

// The file chooser: the chooser of the toolkit (not the desktop's, which takes no additions)
// with a preview of the file under the cursor beside the list.
class PictureFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  PictureFileDialog(QWidget* parent, const std::filesystem::path& folder);
  QLabel* preview() const { return preview_; }

 private:
  void ShowPreview(const QString& file);

  QLabel* preview_;
};

// Asks for a picture file (and, for one outside the document's folder, whether a save copies it
// in or the form embeds it); null when the user gave up or the file cannot be read (after
// saying why).
PictureRef ChoosePicture(QWidget* parent, Document& document);

}  // namespace larkspur::designer
