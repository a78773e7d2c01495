/*
 * Two symbol dialogs that size and centre themselves in their constructors. The list dialog fills
 * from SymbolCodes. It keeps the code the user picks with Ok or a double-click as a one-character
 * string, and chosenCode reports it only after such a choice. The key dialog shows a symbol chart
 * rendered for the screen's pixel ratio with one Ok button. It uses no layout, so resizeEvent
 * places both children by hand.
 */
#include "symbol_windows.h"

#include "artwork.h"
#include "symbols/symbol_codes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace fenwright::gui {
namespace {

// Centres by the widget's own width and height, not its frame, so the title bar is not counted. A
// window with no screen is left where it is.
void CentreOnScreen(QWidget* window) {
  if (const QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
  }
}

}  // namespace

SymbolListWindow::SymbolListWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ListForm"));
  setWindowTitle(QStringLiteral("Select Symbol"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Llist0"));
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
  ok->setObjectName(QStringLiteral("Action0"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("Action1"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &SymbolListWindow::Choose);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &SymbolListWindow::Choose);
  // The size is fixed before centring, because CentreOnScreen reads width and height.
  setFixedSize(kWidth, kHeight);
  CentreOnScreen(this);
  LoadData();
}

void SymbolListWindow::LoadData() {
  list_->clear();
  for (const SymbolCode& symbol : SymbolCodes()) {
    auto* item = new QListWidgetItem(QString::fromLatin1(symbol.text), list_);
    // The code character is stored as an unsigned byte value, so a code above 127 keeps 128 to 255
    // rather than turning negative. Choose turns it back into a QChar of that value.
    item->setData(Qt::UserRole, int(static_cast<unsigned char>(symbol.code)));
  }
  // Row 0 is current from the start, so Ok without a click picks the first code.
  list_->setCurrentRow(0);
}

void SymbolListWindow::Choose() {
  const QListWidgetItem* item = list_->currentItem();
  // With no current item, as with an empty code list, nothing is chosen and the dialog stays open.
  if (!item) return;
  code_ = QString(QChar(item->data(Qt::UserRole).toInt()));
  chosen_ = true;
  accept();
}

SymbolKeyWindow::SymbolKeyWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SymbolForm"));
  setWindowTitle(QStringLiteral("DMAP Symbol Key"));
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Simage0"));
  // The chart is rendered at the device pixel ratio. The label takes its device-independent size,
  // so the picture is laid out in logical pixels.
  const QImage chart = SymbolChart(devicePixelRatioF());
  picture_->setPixmap(QPixmap::fromImage(chart));
  picture_->resize(chart.deviceIndependentSize().toSize());
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setObjectName(QStringLiteral("Action0"));
  ok_->setDefault(true);
  ok_->resize(ok_->sizeHint());
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // resize rather than setFixedSize, so the user can resize the window and resizeEvent re-places
  // the children.
  resize(kWidth, kHeight);
  CentreOnScreen(this);
}

void SymbolKeyWindow::resizeEvent(QResizeEvent* event) {
  // The picture stays centred, also when the window is smaller than the picture.
  picture_->move((width() - picture_->width()) / 2, (height() - picture_->height()) / 2);
  // Ok is centred across the window, 8 pixels above the bottom. For example, a width of 540 and a
  // button 80 wide give x = 230.
  ok_->move((width() - ok_->width()) / 2, height() - ok_->height() - 8);
  QDialog::resizeEvent(event);
}

}  // namespace fenwright::gui
