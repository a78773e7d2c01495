#pragma once
// The About window in its three uses: the splash while the program starts ("Loading
// Program ...", no usable "&Ok"), the About window, and the built-in instructions below
// the About frame ("&Extra Instructions", or F1 in the main window).
#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fenwright::gui {

class CaptionFrame;

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Use { Splash, About, Instructions };
  explicit AboutWindow(Use use, QWidget* parent = nullptr);

  // Loadtext: the instructions below the About frame, the window grown to hold them,
  // the "&Extra Instructions" item withdrawn.
  void LoadText();
  bool instructionsShown() const;

  static constexpr int kWidth = 500;          // 7500 twips
  static constexpr int kHeight = 200;         // 3000 twips
  static constexpr int kInstructionsHeight = 567;  // 8505 twips

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Centre();

  CaptionFrame* aboutFrame_;
  QLabel* versionLabel_;
  QLabel* dateLabel_;
  QLabel* statusLabel_;
  QPushButton* ok_;
  CaptionFrame* instructionsFrame_;
  QPlainTextEdit* instructions_;
  QAction* instructionsItem_;
};

}  // namespace fenwright::gui
