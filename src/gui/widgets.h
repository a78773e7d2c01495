#pragma once
// Two small widgets of the main window: a frame whose caption can be coloured (the
// chosen symbol source's frame is red) and a progress bar that reports a click (the
// way to stop a run).
#include <QColor>
#include <QLineEdit>
#include <QGroupBox>
#include <QList>
#include <QProgressBar>
#include <QValidator>

class QAbstractItemView;
class QComboBox;
class QFontMetrics;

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

// A path as it fits a width: whole when it fits; else the file name whole and the folder
// part shortened in its middle ("/home/…/Data/NBNDATA.MDB"); a file name wider than
// the width loses its beginning.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

// A box holding a path, too narrow for most: while it does not have the focus it shows
// the path with its folder part shortened (ElidedPath), and its tip holds the whole
// path; with the focus it edits the whole text as any box does.
class PathBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit PathBox(QWidget* parent = nullptr);
  // The text as it is drawn without the focus.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

// An editable drop-down whose values must be readable in a narrow box: its tip holds the
// whole value, the box shows the value's beginning, and its pop-up list is as wide as
// the longest entry. Call after the entries change.
void FitValueList(QComboBox* combo);

// A symbol box's rule: one DMAP symbol code ("-" for no plot), or nothing yet. Anything
// else is refused as it is typed (QLineEdit::inputRejected tells the window).
class SymbolCodeValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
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
