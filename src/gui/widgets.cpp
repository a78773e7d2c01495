#include "widgets.h"

#include <QMouseEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace fenwright::gui {

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void CaptionFrame::SetCaptionColour(const QColor& colour) {
  captionColour_ = colour;
  update();
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  if (captionColour_.isValid() && isEnabled()) {
    // Styles take the caption's colour from one or the other.
    option.textColor = captionColour_;
    option.palette.setColor(QPalette::WindowText, captionColour_);
  }
  painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

void ClickableProgressBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QProgressBar::mousePressEvent(event);
}

}  // namespace fenwright::gui
