#pragma once
// The species picker ("Select Species"): the species names of the sorted work file, each
// once and all selected at first; the user narrows the selection and the run writes only
// the chosen species. Closing the window by its close box counts as Cancel. The names sit
// in a list model, so that a work file of many thousand species fills the list at once.
#include <QDialog>
#include <QStringList>
#include <QStringListModel>

class QListView;
class QPushButton;

namespace fenwright::gui {

class SpeciesPicker : public QDialog {
  Q_OBJECT
 public:
  // names: SpeciesInWorkFile's, in the order of the work file.
  explicit SpeciesPicker(const QStringList& names, QWidget* parent = nullptr);

  // SpeciesSelection after "&Apply Selection": "[name]..." of the selected names in list
  // order, empty when every name or none is selected; empty after Cancel.
  const QString& speciesSelection() const { return selection_; }

  QListView* list() const { return list_; }
  QStringList names() const { return model_.stringList(); }
  QStringList selectedNames() const;
  QList<bool> selected() const;

  void SaveFilters();  // "&Apply Selection"
  void Cancel();       // "&Cancel Selection"
  void Toggle();       // "&Toggle Selection"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QStringListModel model_;
  QListView* list_ = nullptr;
  QString selection_;
};

}  // namespace fenwright::gui
