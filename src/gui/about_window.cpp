/*
 * Builds the About dialog for all three uses from one layout. An About frame holds the program
 * picture, a 2 by 2 sample of DMAP symbols, the version and status labels and the Ok button, and a
 * hidden instructions frame sits below it. The Use passed in decides which controls are disabled
 * or hidden and whether the instructions load at once. LoadText later reveals that frame and grows
 * the window, and Centre recentres the window after each size change. The version label is filled
 * each time the window is shown, not at construction.
 */
#include "about_window.h"

#include "artwork.h"
#include "instructions.h"
#include "widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace fenwright::gui {

AboutWindow::AboutWindow(Use use, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("Fenwright"));
  setWindowIcon(ProgramIcon());
  if (use == Use::Splash) setWindowFlag(Qt::SplashScreen);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 6);
  layout->setSpacing(4);

  auto* menu = new QMenuBar(this);
  instructionsItem_ = menu->addAction(QStringLiteral("&Extra Instructions"));
  instructionsItem_->setObjectName(QStringLiteral("IntMenu"));
  connect(instructionsItem_, &QAction::triggered, this, &AboutWindow::LoadText);
  layout->setMenuBar(menu);

  aboutFrame_ = new CaptionFrame(QStringLiteral("Rididuz ARAV Irudod"), this);
  aboutFrame_->setObjectName(QStringLiteral("Aframe0"));
  auto* grid = new QGridLayout(aboutFrame_);
  grid->setContentsMargins(8, 6, 8, 6);
  // Each label is fixed to the pixmap's device-independent size, so a pixmap drawn for a
  // high-density screen shows at its logical size rather than at its pixel count.
  auto picture = [this](const QString& name, const QPixmap& pixmap) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    return label;
  };
  grid->addWidget(picture(QStringLiteral("AboutImage0"), ProgramPicture(64, devicePixelRatioF())), 0, 0, 4, 1, Qt::AlignTop);
  // The four codes fill a 2 by 2 grid of 32-unit cells: i % 2 picks the column and i / 2 the row,
  // so A lands top left, G top right, D bottom left and a bottom right.
  QPixmap symbols(QSize(64, 64) * devicePixelRatioF());
  symbols.setDevicePixelRatio(devicePixelRatioF());
  symbols.fill(Qt::transparent);
  {
    QPainter p(&symbols);
    const char codes[] = "AGDa";
    for (int i = 0; i < 4; ++i) DrawDmapSymbol(p, codes[i], QRectF((i % 2) * 32, (i / 2) * 32, 32, 32));
  }
  grid->addWidget(picture(QStringLiteral("AboutImage1"), symbols), 0, 2, 4, 1, Qt::AlignTop);

  versionLabel_ = new QLabel(this);
  versionLabel_->setObjectName(QStringLiteral("AboutLabel0"));
  versionLabel_->setAlignment(Qt::AlignCenter);
  dateLabel_ = new QLabel(QStringLiteral("2012 (4th January)"), this);
  dateLabel_->setObjectName(QStringLiteral("AboutLabel2"));
  dateLabel_->setAlignment(Qt::AlignCenter);
  statusLabel_ = new QLabel(QStringLiteral("Loading Program ..."), this);
  statusLabel_->setObjectName(QStringLiteral("AboutLabel3"));
  statusLabel_->setAlignment(Qt::AlignCenter);
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setObjectName(QStringLiteral("Ok"));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(versionLabel_, 0, 1);
  grid->addWidget(dateLabel_, 1, 1);
  grid->addWidget(statusLabel_, 2, 1);
  grid->addWidget(ok_, 3, 1, Qt::AlignHCenter);
  // Only the middle column, with the labels and the button, stretches; the two pictures keep their
  // fixed widths on either side.
  grid->setColumnStretch(1, 1);
  layout->addWidget(aboutFrame_);

  instructionsFrame_ = new CaptionFrame(QStringLiteral("Extra Instructions"), this);
  instructionsFrame_->setObjectName(QStringLiteral("Aframe1"));
  auto* box = new QVBoxLayout(instructionsFrame_);
  box->setContentsMargins(6, 4, 6, 6);
  instructions_ = new QPlainTextEdit(this);
  instructions_->setObjectName(QStringLiteral("Atext0"));
  instructions_->setReadOnly(true);
  // Read with the keyboard too: arrows, Page Up/Down, Ctrl+Home and Ctrl+End.
  instructions_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->addWidget(instructions_);
  instructionsFrame_->hide();
  // Stretch 1 lets the instructions take all the height that the taller window adds.
  layout->addWidget(instructionsFrame_, 1);

  if (use == Use::Splash) {
    // Shown while the program loads: nothing to press yet.
    ok_->setEnabled(false);
    instructionsItem_->setEnabled(false);
  } else {
    statusLabel_->hide();
    ok_->setDefault(true);
  }
  // The short size is set first; for the Instructions use LoadText then replaces it with
  // kInstructionsHeight, so Centre works on the final size.
  setFixedSize(kWidth, kHeight);
  if (use == Use::Instructions) LoadText();
  Centre();
}

void AboutWindow::LoadText() {
  QString text = InstructionsText();
  // Windows line ends become plain newlines before the text is set.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  instructions_->setPlainText(text);
  instructionsFrame_->show();
  instructionsItem_->setEnabled(false);  // its text is already shown
  instructions_->setFocus();  // read with the keys at once; Enter still closes the window
  setFixedSize(kWidth, kInstructionsHeight);
  Centre();
}

// Uses isHidden rather than isVisible, so the answer holds even before the dialog itself has been
// shown.
bool AboutWindow::instructionsShown() const { return !instructionsFrame_->isHidden(); }

void AboutWindow::showEvent(QShowEvent* event) {
  // Read on every show, so the label follows the application version as it is set at that moment.
  versionLabel_->setText(VersionLabelText(QVersionNumber::fromString(QCoreApplication::applicationVersion())));
  QDialog::showEvent(event);
}

void AboutWindow::Centre() {
  const QScreen* screen = this->screen();
  // A window that is on no screen yet keeps its position.
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Centres within the screen's available area: for an area of 1920 by 1040 at the origin and the
  // 500 by 567 instructions window, this gives 710, 236.
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

}  // namespace fenwright::gui
