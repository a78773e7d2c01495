/*
 * Finds layout problems in a window as it is shown, using each control's own font. ClippedControls
 * walks every shown descendant widget and asks Needed for the size its caption takes. It reports a
 * control smaller than that, and a child that reaches outside the group box or status bar holding
 * it. OverlappingControls compares, pair by pair, the shown direct children of the window, of each
 * group box and status bar, and of any widget named MainForm. Both build their lines with Name, so
 * an empty list means the window passed.
 */
#include "window_checks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace fenwright::test {
namespace {

// The object name comes first; an unnamed label or button is named by its text, and anything else
// by its class, so a nameless QFrame gives "QFrame".
QString Name(const QWidget* w) {
  if (!w->objectName().isEmpty()) return w->objectName();
  if (const auto* label = qobject_cast<const QLabel*>(w)) return QStringLiteral("label \"%1\"").arg(label->text());
  if (const auto* button = qobject_cast<const QAbstractButton*>(w))
    return QStringLiteral("button \"%1\"").arg(button->text());
  return QString::fromLatin1(w->metaObject()->className());
}

// Drops the single ampersands that mark mnemonics and keeps a doubled one as a literal '&'.
// Example: "Save && &Close" becomes "Save \x01 &Close", then "Save \x01 Close", then "Save &
// Close". Parking the pair as \x01 first stops the remove from eating it.
QString WithoutMnemonic(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The size a control needs to show its caption whole; an invalid size when it has none
// to check.
QSize Needed(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    // A label with no text, or one showing a picture, has no caption to clip, so the invalid
    // QSize() makes the caller skip it.
    if (label->text().isEmpty() || !label->pixmap().isNull()) return {};
    // A wrapping label is checked in height only: width 0 never exceeds the label's, and the
    // height is the one needed at the label's current width.
    if (label->wordWrap()) return QSize(0, label->heightForWidth(label->width()));
    return label->sizeHint();
  }
  // Check boxes and option buttons need their whole size hint, indicator and text together.
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return w->sizeHint();
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    // The caption and a little room either side; the style's wider minimum is no need.
    return QSize(fm.horizontalAdvance(WithoutMnemonic(button->text())) + 6, fm.height() + 4);
  }
  // A group box's title is checked in width only, the text plus 16 pixels; height 0 never flags.
  if (const auto* frame = qobject_cast<const QGroupBox*>(w))
    return QSize(fm.horizontalAdvance(WithoutMnemonic(frame->title())) + 16, 0);
  // Edit and combo boxes need only the width of "MM" and one line of text, so they are flagged
  // only when squeezed nearly shut.
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))
    return QSize(fm.horizontalAdvance(QStringLiteral("MM")), fm.height() + 2);
  // Every other kind of widget is not checked.
  return {};
}

// A widget counts when it would be visible with the window shown; separate top-level windows
// parented to it are left out.
bool Shown(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && !w->isWindow(); }

}  // namespace

QStringList ClippedControls(const QWidget* window) {
  QStringList clipped;
  // findChildren is recursive, so controls inside group boxes are checked as well.
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!Shown(w, window)) continue;
    // The parts of a combo box are the combo box's business.
    if (qobject_cast<const QComboBox*>(w->parentWidget())) continue;
    const QSize need = Needed(w);
    if (!need.isValid()) continue;
    if (need.width() > w->width() || need.height() > w->height())
      clipped << QStringLiteral("%1: needs %2x%3, has %4x%5")
                     .arg(Name(w))
                     .arg(need.width())
                     .arg(need.height())
                     .arg(w->width())
                     .arg(w->height());
    // A control must also lie inside the control that holds it.
    const QWidget* parent = w->parentWidget();
    // Child geometry is in the parent's coordinates, so it must lie within parent->rect(). Only
    // children of group boxes and status bars are tested, and one control can be reported both
    // here and for its size.
    if (parent && parent != window && !parent->rect().contains(w->geometry()) &&
        (qobject_cast<const QGroupBox*>(parent) || qobject_cast<const QStatusBar*>(parent)))
      clipped << QStringLiteral("%1: reaches outside %2").arg(Name(w), Name(parent));
  }
  return clipped;
}

QStringList OverlappingControls(const QWidget* window) {
  QStringList overlaps;
  // The window is the first container, so its own direct children are compared too.
  QList<const QWidget*> containers{window};
  for (const QWidget* w : window->findChildren<QWidget*>())
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStatusBar*>(w) ||
        w->objectName() == QLatin1String("MainForm"))
      containers << w;
  for (const QWidget* container : containers) {
    QList<const QWidget*> children;
    // children() gives only direct children, so controls in different containers are never
    // compared; QObjects that are not widgets are skipped.
    for (const QObject* o : container->children()) {
      const auto* w = qobject_cast<const QWidget*>(o);
      if (w && Shown(w, window)) children << w;
    }
    // Each unordered pair is tested once, j starting past i, so 4 children give 6 tests.
    // QRect::intersects needs a shared area, so controls that only sit side by side do not count.
    for (qsizetype i = 0; i < children.size(); ++i)
      for (qsizetype j = i + 1; j < children.size(); ++j)
        if (children[i]->geometry().intersects(children[j]->geometry()))
          overlaps << QStringLiteral("%1 overlaps %2").arg(Name(children[i]), Name(children[j]));
  }
  return overlaps;
}

}  // namespace fenwright::test
