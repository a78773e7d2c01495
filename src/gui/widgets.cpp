/*
 * Small widgets and helpers for the main window. They cover a group box whose caption can be
 * recoloured, a progress bar that signals a left-button press, and a line edit that draws a
 * shortened path while unfocused. There are also a pop-up width fitter for combo boxes and a
 * validator for single symbol codes. The selection helpers build QItemSelection ranges, so a list
 * of many thousand rows is selected or read in a few calls. ElidedPath is the shortening rule
 * PathBox paints with.
 */
#include "widgets.h"

#include "app/export_settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>

namespace fenwright::gui {

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void CaptionFrame::SetCaptionColour(const QColor& colour) {
  captionColour_ = colour;
  // Repaints at once with the new colour.
  update();
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  // The colour applies only when valid and enabled, so a disabled frame keeps the style's greyed
  // caption.
  if (captionColour_.isValid() && isEnabled()) {
    // Styles take the caption's colour from one or the other.
    option.textColor = captionColour_;
    option.palette.setColor(QPalette::WindowText, captionColour_);
  }
  painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

void ClickableProgressBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  // The base handler still runs, so the bar's default press handling is kept.
  QProgressBar::mousePressEvent(event);
}

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  // cut is one past the last separator, slash or backslash, and 0 when there is none. For
  // "/srv/data/F.MDB" the last slash is at 9, so cut is 10 and name is "F.MDB".
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
  const QString name = path.mid(cut);
  const int nameWidth = metrics.horizontalAdvance(name);
  const QString ellipsis(QChar(0x2026));
  // The file name stays whole while the folder part (at least "…") fits beside it.
  if (cut > 0 && nameWidth + metrics.horizontalAdvance(ellipsis) <= width) {
    // The folder part, separator included, is shortened in its middle to the width left over after
    // the name.
    QString folder = metrics.elidedText(path.left(cut), Qt::ElideMiddle, width - nameWidth);
    // Nothing left of the folders but "…": its separator still shows where the name starts.
    const QString separated = ellipsis + path.at(cut - 1);
    if (folder == ellipsis && nameWidth + metrics.horizontalAdvance(separated) <= width) folder = separated;
    return folder + name;
  }
  // The end of the name, as much of it as fits after "…".
  QString tail;
  // Reached when there is no separator or the name alone is too wide. It walks back from the last
  // character and prepends while "…" plus the tail fits. It stops at the first character that does
  // not fit, so at least "…" comes back, even for a width narrower than that.
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (metrics.horizontalAdvance(ellipsis + path.at(i) + tail) > width) break;
    tail.prepend(path.at(i));
  }
  return ellipsis + tail;
}

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {
  // The tip always holds the whole text, whatever is drawn.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

QRect PathBox::TextRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  r = r.marginsRemoved(textMargins());
  // The 2-pixel inset on each side matches where QLineEdit itself draws.
  return r.adjusted(2, 0, -2, 0);  // QLineEdit's own margin beside its text
}

QString PathBox::shownText() const {
  // With the focus or a non-normal echo mode the text is returned as it is, so a hidden text is
  // never drawn in the clear.
  if (hasFocus() || echoMode() != QLineEdit::Normal) return text();
  return ElidedPath(text(), fontMetrics(), TextRect().width());
}

void PathBox::paintEvent(QPaintEvent* event) {
  // An empty text also goes to the base painter, so its placeholder still shows.
  if (hasFocus() || text().isEmpty() || echoMode() != QLineEdit::Normal) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  // Only the panel and the text are drawn; unfocused, there is no cursor or selection to paint.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void FitValueList(QComboBox* combo) {
  int widest = 0;
  const QFontMetrics metrics = combo->view()->fontMetrics();
  // Measured with the pop-up view's own font, which need not be the box's.
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  combo->view()->setTextElideMode(Qt::ElideNone);
  // Room for the entry's margins and a scroll bar.
  const int scrollBar = combo->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The pop-up is at least as wide as the box. For example, widest 200, scroll bar 16 and an
  // average character of 7 give 244.
  combo->view()->setMinimumWidth(std::max(combo->width(), widest + scrollBar + 4 * metrics.averageCharWidth()));
  combo->setToolTip(combo->currentText());
  // Puts the cursor at 0, so an editable box shows the value's beginning.
  if (QLineEdit* edit = combo->lineEdit()) edit->setCursorPosition(0);
}

QValidator::State SymbolCodeValidator::validate(QString& input, int&) const {
  // Empty is acceptable so the box can be cleared. Otherwise only a whole code is accepted; with
  // no Intermediate state, any other keystroke is refused as it is typed.
  return input.isEmpty() || IsSymbolCode(input) ? Acceptable : Invalid;
}

namespace {

// Every row of the list as one range.
QItemSelection AllRows(const QAbstractItemModel* model) {
  // A null model or zero rows gives an empty selection, which ClearAndSelect then uses to clear
  // the list.
  const int rows = model ? model->rowCount() : 0;
  if (rows == 0) return {};
  return QItemSelection(model->index(0, 0), model->index(rows - 1, 0));
}

}  // namespace

void SelectAllRows(QAbstractItemView* list) {
  // ClearAndSelect replaces whatever was selected before.
  list->selectionModel()->select(AllRows(list->model()), QItemSelectionModel::ClearAndSelect);
  list->scrollToTop();
}

void ToggleAllRows(QAbstractItemView* list) {
  // Toggle flips each row, so selected rows become unselected and the rest selected.
  list->selectionModel()->select(AllRows(list->model()), QItemSelectionModel::Toggle);
  list->scrollToTop();
}

void SelectRows(QAbstractItemView* list, const QList<bool>& selected) {
  const QAbstractItemModel* model = list->model();
  QItemSelection selection;
  const int rows = model ? model->rowCount() : 0;
  // Gathers runs of true flags into ranges. Flags {true, true, false, true} give rows 0–1 and 3–3.
  // Missing flags count as false, and flags beyond the row count are ignored.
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
  // ClearAndSelect, so rows without a true flag lose any earlier selection.
  list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  list->scrollToTop();
}

QList<bool> SelectedRows(const QAbstractItemView* list) {
  const QAbstractItemModel* model = list->model();
  // One false flag per model row, so the result always has the model's length.
  QList<bool> selected(model ? model->rowCount() : 0, false);
  for (const QItemSelectionRange& range : list->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (row >= 0 && row < selected.size()) selected[row] = true;
  return selected;
}

void CentreOnScreen(QWidget* window) {
  if (const QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    // Uses the frame size, so the title bar and borders count, unlike the width and height of the
    // widget alone.
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

}  // namespace fenwright::gui
