/*
 * Edits a font in a modal dialog and hands it back only when it is valid. The constructor fills
 * the fields from the given font; from then on the widgets hold the edits, and `Chosen` builds a
 * font from them each time it is asked. A change of face or size checks the font again, which
 * enables or disables OK, and redraws the preview; a style box redraws the preview alone. `Choose`
 * shows the dialog and reads the result once it is accepted.
 */
#include "tools/designer/font_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include <larkspur/button.h>
#include <larkspur/headless/form.h>

#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

// The faces forms commonly name, which the drawing layer maps to installed ones.
constexpr const char* kFormFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial",
                                      "Verdana", "Times New Roman", "Courier New"};
constexpr double kSizes[] = {6, 7, 8, 8.25, 9, 9.75, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
constexpr int kPreviewWidth = 260, kPreviewHeight = 56;

QString SizeText(double size) {
  return QString::number(size, 'g', 6);
}

}  // namespace

FontChooser::FontChooser(QWidget* parent, const Font& current) : QDialog(parent), base_(current) {
  setWindowTitle(tr("Font"));
  setObjectName("fontChooser");
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  face_ = new QComboBox(this);
  face_->setObjectName("fontFace");
  face_->setEditable(true);
  face_->setInsertPolicy(QComboBox::NoInsert);
  QStringList faces;
  for (const char* f : kFormFaces) faces << f;
  // Installed families follow the common faces, and one that is already listed is not added twice.
  for (const QString& f : QFontDatabase::families())
    if (!faces.contains(f)) faces << f;
  face_->addItems(faces);
  // The box is editable, so a face that is not in the list still shows and is kept until the user
  // changes it.
  face_->setCurrentText(ToQString(current.Name));
  size_ = new QComboBox(this);
  size_->setObjectName("fontSize");
  size_->setEditable(true);
  size_->setInsertPolicy(QComboBox::NoInsert);
  for (double s : kSizes) size_->addItem(SizeText(s));
  size_->setCurrentText(SizeText(current.Size));
  fields->addRow(tr("&Face"), face_);
  fields->addRow(tr("&Size (points)"), size_);
  auto* styles = new QHBoxLayout;
  bold_ = new QCheckBox(tr("&Bold"), this);
  italic_ = new QCheckBox(tr("&Italic"), this);
  underline_ = new QCheckBox(tr("&Underline"), this);
  strikethrough_ = new QCheckBox(tr("S&trikethrough"), this);
  bold_->setChecked(current.Bold);
  italic_->setChecked(current.Italic);
  underline_->setChecked(current.Underline);
  strikethrough_->setChecked(current.Strikethrough);
  // Connected only after their states are set: `ShowPreview` uses `preview_`, which is created
  // further down.
  for (QCheckBox* box : {bold_, italic_, underline_, strikethrough_}) {
    styles->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &FontChooser::ShowPreview);
  }
  fields->addRow(tr("Style"), styles);
  layout->addLayout(fields);
  preview_ = new QLabel(this);
  preview_->setObjectName("fontPreview");
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(preview_, 0, Qt::AlignHCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const auto update = [this, ok = buttons->button(QDialogButtonBox::Ok)] {
    ok->setEnabled(Chosen().has_value());
    ShowPreview();
  };
  connect(face_, &QComboBox::currentTextChanged, this, update);
  connect(size_, &QComboBox::currentTextChanged, this, update);
  // The texts were set before the signals were connected, so the first check and preview are run
  // by hand.
  update();
}

std::optional<Font> FontChooser::Chosen() const {
  bool ok = false;
  const double size = size_->currentText().trimmed().toDouble(&ok);
  const QString face = face_->currentText().trimmed();
  Font font = base_;
  font.Name = ToString16(face);
  font.Size = size;
  font.Bold = bold_->isChecked();
  font.Italic = italic_->isChecked();
  font.Underline = underline_->isChecked();
  font.Strikethrough = strikethrough_->isChecked();
  // Text that is no number leaves `ok` false; a number alone is not enough, as `FontFault` still
  // judges the whole font.
  if (!ok || face.isEmpty() || FontFault(font)) return std::nullopt;
  return font;
}

// The face as a button draws it: a new button on a form of its own, its caption in the font.
void FontChooser::ShowPreview() {
  const std::optional<Font> font = Chosen();
  if (!font) {
    preview_->setPixmap({});
    preview_->setText(tr("Not a size"));
    return;
  }
  headless::Form form(kPreviewWidth, kPreviewHeight);
  form.SetJournaling(false, false);
  headless::Site& site = form.AddControl<Button>("Preview", 0, 0, kPreviewWidth, kPreviewHeight);
  site.InitNew();
  site.Show();
  Button& button = site.As<Button>();
  button.put_Appearance(1);  // flat: the text alone on a plain face
  button.putref_Font(std::make_shared<Font>(*font));
  button.put_Caption(u"AaBbYyZz 0123");
  // One 32-bit value per pixel, rows without padding: a width of 260 makes a stride of 1040 bytes.
  // The image format ignores the fourth byte of each pixel.
  const std::vector<uint32_t> pixels = form.Compose();
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), form.Width(), form.Height(),
                     form.Width() * 4, QImage::Format_RGBX8888);
  // `image` only borrows the memory of `pixels`, which goes when this method returns; `copy` gives
  // the picture data of its own.
  preview_->setPixmap(QPixmap::fromImage(image.copy()));
}

std::optional<Font> FontChooser::Choose(QWidget* parent, const Font& current) {
  FontChooser chooser(parent, current);
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  return chooser.Chosen();
}

}  // namespace larkspur::designer
