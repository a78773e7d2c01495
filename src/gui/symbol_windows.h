#pragma once
// The two symbol windows: the symbol list ("Select Symbol"), which returns the code the
// user picks, and the picture of DMAP's symbols ("DMAP Symbol Key").
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace fenwright::gui {

class SymbolListWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SymbolListWindow(QWidget* parent = nullptr);

  // The chosen code; empty unless the user chose one ("&Ok" or a double-click).
  QString chosenCode() const { return chosen_ ? code_ : QString(); }

  static constexpr int kWidth = 260;
  static constexpr int kHeight = 420;  // 6300 twips

 private:
  void LoadData();
  void Choose();

  QListWidget* list_;
  QString code_;
  bool chosen_ = false;
};

class SymbolKeyWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SymbolKeyWindow(QWidget* parent = nullptr);
  const QLabel* picture() const { return picture_; }

  static constexpr int kWidth = 540;
  static constexpr int kHeight = 409;  // 6135 twips

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* picture_;
  QPushButton* ok_;
};

}  // namespace fenwright::gui
