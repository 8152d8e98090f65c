#include "tools/designer/picture_chooser.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/picture_io.h"

namespace larkspur::designer {
namespace fs = std::filesystem;

namespace {

constexpr int kPreviewSide = 160;

}  // namespace

PictureFileDialog::PictureFileDialog(QWidget* parent, const fs::path& folder)
    : QFileDialog(parent, tr("Picture"), QString::fromStdString(folder.string()),
                  tr("Pictures (*.bmp *.png *.gif *.jpg *.jpeg *.ico *.cur);;All files (*)")) {
  setObjectName("pictureDialog");
  // Needed for the grid below: a native dialog has no Qt layout to put the preview in.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  preview_ = new QLabel(tr("No preview"), this);
  preview_->setObjectName("picturePreview");
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFixedSize(kPreviewSide, kPreviewSide);
  preview_->setFrameShape(QFrame::StyledPanel);
  // The toolkit's chooser lays itself out in a grid: the preview takes a column of its own.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::ShowPreview);
}

void PictureFileDialog::ShowPreview(const QString& file) {
  if (!QFileInfo(file).isFile()) {  // a folder, or nothing under the cursor
    preview_->setPixmap({});
    preview_->setText(tr("No preview"));
    return;
  }
  QImageReader reader(file);
  // Stays invalid when the format cannot tell its size before decoding; the picture is then
  // decoded whole and shrunk after reading.
  QSize size = reader.size();
  // Decoded at preview size where the format allows it: a large photograph stays cheap.
  if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide)) {
    // Keeps the proportions: 4000 by 3000 becomes 160 by 120.
    size.scale(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
    reader.setScaledSize(size);
  }
  QImage image = reader.read();
  // An empty path is no file, so this call ends in the "No preview" branch and does not recurse
  // again.
  if (image.isNull()) return ShowPreview({});
  if (image.width() > kPreviewSide || image.height() > kPreviewSide)
    image = image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
  preview_->setPixmap(QPixmap::fromImage(image));
}

PictureRef ChoosePicture(QWidget* parent, Document& document) {
  const fs::path folder = document.Folder();
  PictureFileDialog dialog(parent, folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  const QString file = dialog.selectedFiles().front();
  fs::path chosen = fs::absolute(file.toStdString());
  bool embed = false;
  // Form files name pictures relative to their folder; one from elsewhere is copied in or
  // embedded, so the form still loads wherever it goes.
  const fs::path relative = chosen.lexically_relative(fs::absolute(folder));
  if (relative.empty() || *relative.begin() == "..") {
    QMessageBox box(QMessageBox::Question, QObject::tr("Picture outside the form's folder"),
                    QObject::tr("%1 is outside the form's folder. Copy it into the folder when "
                                "the form is saved, or embed it in the form?")
                        .arg(file),
                    QMessageBox::Cancel, parent);
    QPushButton* copy = box.addButton(QObject::tr("Copy into the folder"), QMessageBox::AcceptRole);
    QPushButton* embedIt = box.addButton(QObject::tr("Embed"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == copy) {
      // Copied by the save, and only while the form still shows it: a picture taken back
      // (undone, replaced) leaves no file behind.
      document.CopyOnSave(chosen);
    } else if (box.clickedButton() == embedIt) {
      embed = true;
    } else {
      return nullptr;
    }
  }
  std::string error;
  PictureRef picture = platform::LoadPictureFile(chosen.string(), &error);
  if (!picture) {
    QMessageBox::warning(parent, QObject::tr("Picture"), QString::fromStdString(error));
    return nullptr;
  }
  if (embed) picture->SourcePath.clear();  // a picture from no file is saved inside the form
  return picture;
}

}  // namespace larkspur::designer
