#include "widgets.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScreen>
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

namespace {

// Every row of the list as one range.
QItemSelection AllRows(const QAbstractItemModel* model) {
  const int rows = model ? model->rowCount() : 0;
  if (rows == 0) return {};
  return QItemSelection(model->index(0, 0), model->index(rows - 1, 0));
}

}  // namespace

void SelectAllRows(QAbstractItemView* list) {
  list->selectionModel()->select(AllRows(list->model()), QItemSelectionModel::ClearAndSelect);
  list->scrollToTop();
}

void ToggleAllRows(QAbstractItemView* list) {
  list->selectionModel()->select(AllRows(list->model()), QItemSelectionModel::Toggle);
  list->scrollToTop();
}

void SelectRows(QAbstractItemView* list, const QList<bool>& selected) {
  const QAbstractItemModel* model = list->model();
  QItemSelection selection;
  const int rows = model ? model->rowCount() : 0;
  for (int row = 0; row < rows;) {
    if (!selected.value(row)) {
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < rows && selected.value(last + 1)) ++last;
    selection.append(QItemSelectionRange(model->index(row, 0), model->index(last, 0)));
    row = last + 1;
  }
  list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  list->scrollToTop();
}

QList<bool> SelectedRows(const QAbstractItemView* list) {
  const QAbstractItemModel* model = list->model();
  QList<bool> selected(model ? model->rowCount() : 0, false);
  for (const QItemSelectionRange& range : list->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (row >= 0 && row < selected.size()) selected[row] = true;
  return selected;
}

void CentreOnScreen(QWidget* window) {
  if (const QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

}  // namespace fenwright::gui
