#pragma once
// Two small widgets of the main window: a frame whose caption can be coloured (the
// chosen symbol source's frame is red) and a progress bar that reports a click (the
// way to stop a run).
#include <QColor>
#include <QGroupBox>
#include <QProgressBar>

namespace fenwright::gui {

class CaptionFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);
  // An invalid colour gives the style's own caption colour.
  void SetCaptionColour(const QColor& colour);
  QColor captionColour() const { return captionColour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor captionColour_;
};

class ClickableProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  using QProgressBar::QProgressBar;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace fenwright::gui
