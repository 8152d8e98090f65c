// The Qt Designer plugin: ButtonWidget in Designer's widget box, group "Larkspur", with the
// control's toolbox image. A button dropped on a form is a new instance (InitNew), as one placed
// in larkspur-designer, and what differs from a loaded button's defaults (its caption, the name
// it was given) is marked changed, so that Designer writes it into the .ui file.
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerFormWindowManagerInterface>
#include <QDesignerPropertySheetExtension>
#include <QExtensionManager>
#include <QIcon>
#include <QImage>
#include <QMetaProperty>
#include <QPixmap>
#include <QtPlugin>
#include <algorithm>
#include <exception>
#include <map>

#include <larkspur/property_bag.h>
#include <larkspur/resources.h>
#include <larkspur/typelib.h>

#include "larkspur/qt/button_widget.h"

namespace larkspur::qt {
namespace {

// The 16 x 15 toolbox image, its transparent index see-through.
QIcon ToolboxIcon() {
  const resources::IndexedImage& image = resources::ToolboxImage();
  QImage icon(image.width, image.height, QImage::Format_ARGB32);
  const uint8_t clear = image.TransparentIndex();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = image.PixelColor(x, y);
      const bool see = image.indices[size_t(y) * size_t(image.width) + size_t(x)] == clear;
      icon.setPixel(x, y, see ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return QIcon(QPixmap::fromImage(icon));
}

// Marks the properties in which a new button differs from one loaded from an empty store.
void MarkNewInstanceValues(QDesignerFormEditorInterface* core, QWidget* widget) {
  auto* button = qobject_cast<ButtonWidget*>(widget);
  if (!button) return;
  auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(core->extensionManager(), widget);
  if (!sheet) return;
  MemoryPropertyBag empty;
  ButtonWidget loaded(std::string("Command1"), nullptr, &empty);
  const QMetaObject* meta = button->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    // Pictures are alike (a new button's empty pictures and no picture are both null pixmaps),
    // and QVariant cannot compare them.
    if (!p.isDesignable() || !p.isWritable() || p.metaType().id() == QMetaType::QPixmap) continue;
    const int index = sheet->indexOf(QString::fromLatin1(p.name()));
    if (index >= 0 && p.read(button) != p.read(&loaded)) sheet->setChanged(index, true);
  }
}

// A button made for a form description: a .ui that Qt Designer, QUiLoader or QFormBuilder loads.
// The description's property writes come in the file's order, and QFormBuilder::save takes that
// from a hash, while the setters depend on their order: Appearance's presets overwrite colours,
// BackColor sets BackOver, CornerRounded is bounded by the width, Picture clears the empty state
// pictures. So, until control returns to the event loop, each write through the meta-object
// system is also kept; once one has come out of the property list's order (QWidget's own, the
// geometry among them, first), the button starts again from its new-instance state and takes
// the kept values again in the list's order, before anything reads a property or an event
// reaches it. A file in the list's order (as Qt Designer writes one) costs nothing more.
class DescribedButton final : public ButtonWidget {
 public:
  explicit DescribedButton(QWidget* parent) : ButtonWidget(parent) {
    initial_.keepDefaults = true;
    save(initial_);
    QMetaObject::invokeMethod(
        this,
        [this] {
          Replay();
          loading_ = false;
          writes_.clear();
          initial_.Clear();
        },
        Qt::QueuedConnection);
  }

  int qt_metacall(QMetaObject::Call call, int id, void** argv) override {
    if (!loading_ || replaying_) return ButtonWidget::qt_metacall(call, id, argv);
    if (call == QMetaObject::ReadProperty) Replay();
    if (call != QMetaObject::WriteProperty) return ButtonWidget::qt_metacall(call, id, argv);
    const int own = id - staticMetaObject.propertyOffset();
    const int rank = own < 0 ? -1 : own;
    if (rank < highest_) outOfOrder_ = true;
    highest_ = std::max(highest_, rank);
    if (own >= 0) {
      const QMetaProperty p = staticMetaObject.property(id);
      writes_.insert_or_assign(own, QVariant(p.metaType(), argv[0]));
    }
    return ButtonWidget::qt_metacall(call, id, argv);
  }

 protected:
  bool event(QEvent* e) override {
    if (loading_) Replay();
    return ButtonWidget::event(e);
  }

 private:
  void Replay() {
    if (!outOfOrder_) return;
    outOfOrder_ = false;
    try {
      button().ReadProperties(initial_);
    } catch (const std::exception& e) {  // a HostError cannot travel through Qt's event loop
      emit hostFailure(QStringLiteral("ReadProperties"), QString::fromUtf8(e.what()));
      return;
    }
    replaying_ = true;
    for (const auto& [own, value] : writes_)
      staticMetaObject.property(staticMetaObject.propertyOffset() + own).write(this, value);
    replaying_ = false;
  }

  MemoryPropertyBag initial_;         // the new instance's properties
  std::map<int, QVariant> writes_;    // by the property's place in the list
  int highest_ = -1;                  // the latest place written so far
  bool loading_ = true, outOfOrder_ = false, replaying_ = false;
};

class ButtonWidgetPlugin final : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit ButtonWidgetPlugin(QObject* parent = nullptr) : QObject(parent) {}

  QString name() const override { return QStringLiteral("larkspur::qt::ButtonWidget"); }
  QString group() const override { return QStringLiteral("Larkspur"); }
  QIcon icon() const override { return ToolboxIcon(); }
  QString toolTip() const override { return QStringLiteral("Larkspur Button"); }
  QString whatsThis() const override {
    return QString::fromUtf8(typelib::kLibrary.helpString.data(),
                             qsizetype(typelib::kLibrary.helpString.size()));
  }
  QString includeFile() const override { return QStringLiteral("larkspur/qt/button_widget.h"); }
  bool isContainer() const override { return false; }
  bool isInitialized() const override { return core_ != nullptr; }
  QWidget* createWidget(QWidget* parent) override { return new DescribedButton(parent); }
  QString domXml() const override {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"larkspur::qt::ButtonWidget\" name=\"Command1\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>90</width>"
        "<height>30</height></rect></property>\n"
        " </widget>\n"
        " <customwidgets>\n"
        "  <customwidget>\n"
        "   <class>larkspur::qt::ButtonWidget</class>\n"
        "   <extends>QWidget</extends>\n"
        "   <header location=\"global\">larkspur/qt/button_widget.h</header>\n"
        "  </customwidget>\n"
        " </customwidgets>\n"
        "</ui>\n");
  }

  void initialize(QDesignerFormEditorInterface* core) override {
    if (core_) return;
    core_ = core;
    QDesignerFormWindowManagerInterface* windows = core->formWindowManager();
    if (!windows) return;
    const auto watch = [core](QDesignerFormWindowInterface* window) {
      QObject::connect(window, &QDesignerFormWindowInterface::widgetManaged, window,
                       [core](QWidget* w) { MarkNewInstanceValues(core, w); });
    };
    for (int i = 0; i < windows->formWindowCount(); ++i) watch(windows->formWindow(i));
    QObject::connect(windows, &QDesignerFormWindowManagerInterface::formWindowAdded, this, watch);
  }

 private:
  QDesignerFormEditorInterface* core_ = nullptr;
};

}  // namespace

// The collection Designer and QUiLoader load.
class LarkspurWidgets final : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

 public:
  explicit LarkspurWidgets(QObject* parent = nullptr) : QObject(parent) {
    widgets_.append(new ButtonWidgetPlugin(this));
  }
  QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

 private:
  QList<QDesignerCustomWidgetInterface*> widgets_;
};

}  // namespace larkspur::qt

#include "button_plugin.moc"
