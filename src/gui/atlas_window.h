#pragma once
// "Atlas Output": what the run draws besides the DMAP files (an atlas of distribution
// maps as a PDF file, a folder of map images), over which area and at what resolution.
// The window shows a choice and returns the one the user accepted; the main window keeps
// it for the program's life, as it keeps the other map outputs' files.
#include "maps/atlas_output.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace fenwright::gui {

class AtlasWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AtlasWindow(const DrawnMapChoice& shown, QWidget* parent = nullptr);

  // The choice as the controls show it (the atlas's name with ".pdf" added).
  DrawnMapChoice choice() const;
  // Why the choice cannot be taken (nothing to draw, a folder that is not there); empty
  // when it can.
  QString Problem() const;

  // Ok: taken when it can be, else the problem is shown and the window stays open.
  void accept() override;

 private:
  void BrowseAtlas();
  void BrowseImages();

  QLineEdit* atlasPath_;
  QLineEdit* imagesFolder_;
  QCheckBox* pngImages_;
  QRadioButton* extentAll_;
  QRadioButton* extentRecords_;
  QComboBox* resolution_;
};

}  // namespace fenwright::gui
