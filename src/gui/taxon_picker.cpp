/*
 * A multi-selection dialog over a string-list model of species names, with every row selected at
 * first. Apply turns the row flags into a selection text through SpeciesSelection and accepts.
 * Cancel clears that text and rejects, and Toggle inverts every row. The selection is written and
 * read in ranges through the helpers of widgets.h, and the dialog centres itself each time it is
 * shown.
 */
#include "taxon_picker.h"

#include "export/taxon_selection.h"
#include "widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace fenwright::gui {

SpeciesPicker::SpeciesPicker(const QStringList& names, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SpeciesForm"));
  setWindowTitle(QStringLiteral("Select Species"));
  // Drops the title bar's help button.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* frame = new QGroupBox(QStringLiteral("Species"), this);
  frame->setObjectName(QStringLiteral("Sframe0"));
  list_ = new QListView(frame);
  list_->setObjectName(QStringLiteral("Slist0"));
  // In MultiSelection each click flips one row without needing a modifier key.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setUniformItemSizes(true);
  // The model is filled and set before SelectAllRows, because the list's selection model and the
  // row count it reads exist only after setModel.
  model_.setStringList(names);
  list_->setModel(&model_);
  SelectAllRows(list_);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->addWidget(list_);

  auto button = [this](int index, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QStringLiteral("Action%1").arg(index));
    // None of the three buttons becomes the dialog's default when it has the focus.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* apply = button(0, QStringLiteral("&Apply Selection"));
  QPushButton* cancel = button(1, QStringLiteral("&Cancel Selection"));
  QPushButton* toggle = button(2, QStringLiteral("&Toggle Selection"));
  connect(apply, &QPushButton::clicked, this, &SpeciesPicker::SaveFilters);
  connect(cancel, &QPushButton::clicked, this, &SpeciesPicker::Cancel);
  connect(toggle, &QPushButton::clicked, this, &SpeciesPicker::Toggle);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(toggle);
  buttons->addStretch(1);
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame, 1);
  layout->addLayout(buttons);
  // activate is called before resize.
  layout->activate();  // the window's least size is known before it is first shown
  resize(440, 460);
  list_->scrollToTop();
}

QList<bool> SpeciesPicker::selected() const { return SelectedRows(list_); }

QStringList SpeciesPicker::selectedNames() const {
  QStringList out;
  const QStringList all = names();
  const QList<bool> on = selected();
  // value(i) yields false past the end of the flags, so a short flag list leaves the remaining
  // names unselected rather than reading out of range.
  for (qsizetype i = 0; i < all.size(); ++i)
    if (on.value(i)) out << all[i];
  return out;
}

void SpeciesPicker::SaveFilters() {
  selection_ = SpeciesSelection(names(), selected());
  accept();
}

void SpeciesPicker::Cancel() {
  // Cleared so that speciesSelection is empty after Cancel, even following an earlier Apply.
  selection_.clear();
  reject();
}

void SpeciesPicker::Toggle() { ToggleAllRows(list_); }

void SpeciesPicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on every show, after the base handler, using the frame's size.
  CentreOnScreen(this);
}

}  // namespace fenwright::gui
