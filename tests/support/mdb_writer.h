#pragma once
// Writes Access (Jet 4) database files for tests and benchmarks: tables of Text, Memo,
// Long Integer, Integer, Double, Date/Time and Yes/No columns with any number of rows,
// and an optional database password. Rows are encoded as they are added, so a
// million-row file needs little memory.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace fenwright::test {

enum class MdbType : quint8 {
  YesNo = 0x01,
  Integer = 0x03,
  LongInteger = 0x04,
  Double = 0x07,
  DateTime = 0x08,
  Text = 0x0A,
  Ole = 0x0B,
  Memo = 0x0C,
};

struct MdbColumn {
  QString name;
  MdbType type;
  int textLength = 255;  // characters, Text columns only
};

class MdbWriter {
 public:
  struct Options {
    QString password;  // empty: no database password
    QDateTime created = QDateTime(QDate(2010, 4, 17), QTime(9, 30));
  };

  MdbWriter(const QString& path, Options options);
  ~MdbWriter();

  // Tables are filled one after the other: AddTable, then its rows.
  void AddTable(const QString& name, const QList<MdbColumn>& columns);
  // One value per column; an invalid QVariant is Null. Dates are QDateTime or QDate;
  // numbers are numeric values (a text is never read as a number), Yes/No a bool or 0/1;
  // a text longer than its column is refused, not cut. A value the column cannot hold
  // fails the writer (false here and from Finish, with the row and column in Error()).
  bool AddRow(const QVariantList& values);
  // The first failure, or empty.
  QString Error() const;
  // Writes the catalogue, the table definitions and the header. False on failure.
  bool Finish(QString* error = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Days since 30/12/1899 with the time as the fraction, as Access stores dates.
double AccessDate(const QDateTime& when);

}  // namespace fenwright::test
