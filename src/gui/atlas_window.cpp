/*
 * Lets the user edit a DrawnMapChoice. The constructor copies the shown choice into the controls,
 * choice reads them back with the atlas name passed through AtlasFileName, and Problem checks that
 * result against the file system. accept runs Problem first, so Ok closes the window only when the
 * choice can be taken. The browse buttons fill the text boxes through the shared Dialogs
 * functions, which keep track of the last folder used.
 */
#include "atlas_window.h"

#include "base/paths.h"
#include "dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fenwright::gui {
namespace {

// Sets the object name and hands the widget back, so each control can be created, named and stored
// in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

AtlasWindow::AtlasWindow(const DrawnMapChoice& shown, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Atlas Output"));
  setObjectName(QStringLiteral("AtlasWindow"));
  auto* layout = new QVBoxLayout(this);

  auto* files = new QGridLayout;
  atlasPath_ = Named(new QLineEdit(shown.atlasPath, this), "AtlasFile");
  imagesFolder_ = Named(new QLineEdit(shown.imagesFolder, this), "ImagesFolder");
  for (QLineEdit* box : {atlasPath_, imagesFolder_}) box->setMinimumWidth(360);
  auto* atlasLabel = new QLabel(QStringLiteral("&Atlas (PDF File)"), this);
  atlasLabel->setBuddy(atlasPath_);
  auto* imagesLabel = new QLabel(QStringLiteral("&Map Images Folder"), this);
  imagesLabel->setBuddy(imagesFolder_);
  auto* browseAtlas = Named(new QPushButton(QStringLiteral("..."), this), "BrowseAtlas");
  auto* browseImages = Named(new QPushButton(QStringLiteral("..."), this), "BrowseImages");
  for (QPushButton* button : {browseAtlas, browseImages}) {
    // Not auto-default, so pressing Enter in a text box reaches the Ok button instead of opening a
    // browse dialog.
    button->setAutoDefault(false);
    button->setFixedWidth(32);
  }
  files->addWidget(atlasLabel, 0, 0);
  files->addWidget(atlasPath_, 0, 1);
  files->addWidget(browseAtlas, 0, 2);
  files->addWidget(imagesLabel, 1, 0);
  files->addWidget(imagesFolder_, 1, 1);
  files->addWidget(browseImages, 1, 2);
  pngImages_ = Named(new QCheckBox(QStringLiteral("&PNG Images Beside The SVG Images"), this), "PngImages");
  pngImages_->setChecked(shown.pngImages);
  files->addWidget(pngImages_, 2, 1, 1, 2);
  layout->addLayout(files);

  auto* extent = new QGroupBox(QStringLiteral("Map Extent"), this);
  auto* extentRows = new QVBoxLayout(extent);
  extentAll_ = Named(new QRadioButton(QStringLiteral("All Of Britain And &Ireland"), extent), "ExtentAll");
  extentRecords_ = Named(new QRadioButton(QStringLiteral("The &Records' Area"), extent), "ExtentRecords");
  extentRows->addWidget(extentAll_);
  extentRows->addWidget(extentRecords_);
  (shown.extent == ExtentChoice::Records ? extentRecords_ : extentAll_)->setChecked(true);
  layout->addWidget(extent);

  auto* resolutionRow = new QHBoxLayout;
  resolution_ = Named(new QComboBox(this), "Resolution");
  // Each item carries its MapResolution as int data, which choice casts back.
  resolution_->addItem(QStringLiteral("Each Record's Own Precision"), int(MapResolution::Record));
  resolution_->addItem(QStringLiteral("10 km Squares"), int(MapResolution::TenKm));
  resolution_->addItem(QStringLiteral("2 km Squares (Tetrads)"), int(MapResolution::TwoKm));
  resolution_->addItem(QStringLiteral("1 km Squares"), int(MapResolution::OneKm));
  // findData gives -1 for a resolution that is not in the list; max then falls back to the first
  // item, Each Record's Own Precision.
  resolution_->setCurrentIndex(std::max(0, resolution_->findData(int(shown.resolution))));
  auto* resolutionLabel = new QLabel(QStringLiteral("Squares &Drawn At"), this);
  resolutionLabel->setBuddy(resolution_);
  resolutionRow->addWidget(resolutionLabel);
  resolutionRow->addWidget(resolution_, 1);
  layout->addLayout(resolutionRow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseAtlas, &QPushButton::clicked, this, &AtlasWindow::BrowseAtlas);
  connect(browseImages, &QPushButton::clicked, this, &AtlasWindow::BrowseImages);
}

DrawnMapChoice AtlasWindow::choice() const {
  DrawnMapChoice c;
  const QString atlas = atlasPath_->text().trimmed();
  // AtlasFileName runs only on a non-empty name, so an empty box leaves no atlas chosen.
  if (!atlas.isEmpty()) c.atlasPath = AtlasFileName(atlas);
  c.imagesFolder = imagesFolder_->text().trimmed();
  // PNG images count only when there is a folder to put them in; the tick alone leaves pngImages
  // false.
  c.pngImages = pngImages_->isChecked() && !c.imagesFolder.isEmpty();
  c.extent = extentRecords_->isChecked() ? ExtentChoice::Records : ExtentChoice::All;
  c.resolution = static_cast<MapResolution>(resolution_->currentData().toInt());
  return c;
}

QString AtlasWindow::Problem() const {
  const DrawnMapChoice c = choice();
  // The checks run in order, and only the first problem found is returned.
  if (!c.any()) return QStringLiteral("Choose A File For The Atlas Or A Folder For The Map Images");
  if (!c.atlasPath.isEmpty()) {
    const QFileInfo atlas(NativePath(c.atlasPath));
    if (atlas.isDir()) return QStringLiteral("The Atlas File %1 Is A Folder: Give A File Name").arg(c.atlasPath);
    // The atlas file may be new, but its folder must exist; QFileInfo resolves a relative name
    // against the current folder.
    if (!atlas.absoluteDir().exists())
      return QStringLiteral("The Folder Of The Atlas File Does Not Exist: %1").arg(QDir::toNativeSeparators(atlas.absolutePath()));
  }
  if (!c.imagesFolder.isEmpty()) {
    const QFileInfo folder(NativePath(c.imagesFolder));
    // A path that names an existing file is refused; a path that does not exist yet is allowed.
    if (folder.exists() && !folder.isDir())
      return QStringLiteral("The Map Images Folder %1 Is A File: Give A Folder").arg(c.imagesFolder);
    // The images folder may be new, but its parent must exist: for a box reading maps/new only
    // maps is checked, and the message names that parent.
    if (!folder.absoluteDir().exists())
      return QStringLiteral("The Folder That Would Hold The Map Images Does Not Exist: %1")
          .arg(QDir::toNativeSeparators(folder.absolutePath()));
  }
  return {};
}

void AtlasWindow::accept() {
  // With a problem, the message is shown and the dialog stays open; QDialog::accept runs only when
  // the problem is empty.
  if (const QString problem = Problem(); !problem.isEmpty()) {
    Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Atlas Output"), problem);
    return;
  }
  QDialog::accept();
}

void AtlasWindow::BrowseAtlas() {
  const auto chosen = Dialogs::SaveFile(this, QStringLiteral("Atlas Output"),
                                        QStringLiteral("PDF Files *.pdf|*.pdf|All Files *.*|*.*"),
                                        QStringLiteral("C:\\Fenwright\\"), atlasPath_->text());
  // A cancelled dialog or an empty answer leaves the box unchanged; a chosen name goes through
  // AtlasFileName just like a typed one.
  if (chosen && !chosen->isEmpty()) atlasPath_->setText(AtlasFileName(*chosen));
}

void AtlasWindow::BrowseImages() {
  // The current text is passed as the preset folder, which ChooseFolder opens when it is a folder.
  const auto chosen = Dialogs::ChooseFolder(this, QStringLiteral("Map Images Folder"), imagesFolder_->text());
  if (chosen && !chosen->isEmpty()) imagesFolder_->setText(*chosen);
}

}  // namespace fenwright::gui
