#pragma once
// Two small widgets of the main window: a frame whose caption can be coloured (the
// chosen symbol source's frame is red) and a progress bar that reports a click (the
// way to stop a run).
#include <QColor>
#include <QGroupBox>
#include <QList>
#include <QProgressBar>

class QAbstractItemView;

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

// The selection of a list of many rows (a list view over a model), made and read in
// ranges rather than row by row. Each leaves the list scrolled to its top.
void SelectAllRows(QAbstractItemView* list);
void ToggleAllRows(QAbstractItemView* list);
// Exactly the rows whose entry is true.
void SelectRows(QAbstractItemView* list, const QList<bool>& selected);
// Whether each row is selected, in row order.
QList<bool> SelectedRows(const QAbstractItemView* list);

// Places a window in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace fenwright::gui
