#pragma once
// Recorder 6's connection as the main window reaches it: the data path's "..." asks for
// it, and a settings file that chooses Recorder 6 connects without asking. The window
// knows only this interface; the connection itself lives in the core.
#include <QString>
#include <optional>

class QWidget;

namespace fenwright::gui {

class SqlServerLink {
 public:
  virtual ~SqlServerLink() = default;
  // The connection text to show as the data path, or nothing to leave the data path
  // as it is. askUser: the input box "Enter SQL server details (Enter ? for Automatic)".
  virtual std::optional<QString> ReadSqlServer(bool askUser, const QString& currentDataPath) = 0;
};

// The connection text a new installation starts from.
QString DefaultSqlServerText();

// Asks for the connection text and hands it back as typed; it opens nothing and keeps
// nothing on disk. Without askUser it gives nothing.
class AskOnlySqlServerLink : public SqlServerLink {
 public:
  explicit AskOnlySqlServerLink(QWidget* parent) : parent_(parent) {}
  std::optional<QString> ReadSqlServer(bool askUser, const QString& currentDataPath) override;

 private:
  QWidget* parent_;
};

}  // namespace fenwright::gui
