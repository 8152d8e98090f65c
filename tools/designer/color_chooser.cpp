/*
 * Builds a modal dialog whose list offers the system colours with painted swatches, next to a
 * button for a free RGB choice. Choose runs it and hands back chosen_, which starts as the
 * caller's colour and is then written either by the accepted handler from the list or by the free
 * colour handler.
 */
#include "tools/designer/color_chooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/designer/values.h"

namespace larkspur::designer {

ColorChooser::ColorChooser(QWidget* parent, OLE_COLOR current)
    : QDialog(parent), chosen_(current) {
  setWindowTitle(tr("Colour"));
  setObjectName("colorChooser");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("systemColors");
  for (const SystemColor& c : SystemColors()) {
    QPixmap swatch(16, 16);
    swatch.fill(ShownColor(0x80000000u | uint32_t(c.index)));
    QPainter(&swatch).drawRect(0, 0, 15, 15);
    auto* item = new QListWidgetItem(QIcon(swatch), tr(c.name), list_);
    // Bit 31 marks the value as a system colour index, so the item's data is itself a complete
    // OLE_COLOR.
    item->setData(Qt::UserRole, 0x80000000u | uint32_t(c.index));
    if ((0x80000000u | uint32_t(c.index)) == current) list_->setCurrentItem(item);
  }
  layout->addWidget(list_);
  auto* other = new QPushButton(tr("Any colour..."), this);
  other->setObjectName("anyColor");
  layout->addWidget(other);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);

  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(this, &QDialog::accepted, this, [this] {
    if (QListWidgetItem* item = list_->currentItem())
      chosen_ = item->data(Qt::UserRole).toUInt();
  });
  connect(other, &QPushButton::clicked, this, [this] {
    const QColor start = ShownColor(chosen_);
    const QColor c = QColorDialog::getColor(start.isValid() ? start : Qt::white, this);
    // Cancelling the colour dialog leaves the chooser open.
    if (!c.isValid()) return;
    // done emits accepted, whose handler copies the current item into chosen_; with no current
    // item the RGB value set here survives.
    list_->setCurrentItem(nullptr);
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x000080FF.
    chosen_ = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    done(QDialog::Accepted);
  });
}

std::optional<OLE_COLOR> ColorChooser::Choose(QWidget* parent, OLE_COLOR current) {
  ColorChooser chooser(parent, current);
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  return chooser.Chosen();
}

}  // namespace larkspur::designer
