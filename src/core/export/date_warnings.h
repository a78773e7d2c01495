#pragma once
// The dates a run could not read, gathered for the one warning shown at its end: each
// date once, in the order met, and a message a person can read however many there are.
#include <QString>
#include <QStringList>

namespace fenwright {

class DateWarningList {
 public:
  // The most dates the message lists; the rest are counted.
  static constexpr int kShown = 20;

  void Add(const QString& date);
  bool isEmpty() const { return dates_.isEmpty(); }
  const QStringList& dates() const { return dates_; }
  // "Date Warning For 3 Dates That Could Not Be Read:" and the dates one to a line,
  // at most kShown of them, then "and N more".
  QString Message() const;

 private:
  QStringList dates_;
};

}  // namespace fenwright
