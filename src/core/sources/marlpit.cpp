#include "sources/marlpit.h"

#include "base/run_error.h"
#include "base/paths.h"
#include "export/run_context.h"
#include "engines/database.h"
#include "base/values.h"

namespace fenwright {
namespace {

// A field that must hold a value to be turned into text.
QString RequiredText(const QVariant& value) {
  if (IsNull(value)) throw RunError(94, QStringLiteral("Invalid use of Null"));
  return ValueText(value);
}

}  // namespace

void MarlpitExtraction::Run(RunContext& c) {
  std::unique_ptr<Database> database;
  c.Attempt([&] { database = engine_.Open(NativePath(c.settings.DataPath), c.DatabasePassword); });
  if (!database) throw JumpToWrapUp{};

  std::unique_ptr<Recordset> rows;
  c.Attempt([&] { rows = database->Query(Query()); });
  if (!rows || rows->AtEnd()) return;
  rows->MoveLast();
  const qint64 count = rows->RowCount();
  c.host.Progress(0, count, 0);
  c.host.ProgressVisible(true);
  rows->MoveFirst();

  static const QString kUser[8] = {QStringLiteral("USER1"), QStringLiteral("USER2"), QStringLiteral("USER3"),
                                   QStringLiteral("USER4"), QStringLiteral("USER5"), QStringLiteral("USER6"),
                                   QStringLiteral("USER7"), QStringLiteral("USER8")};
  Occurrence o;
  qint64 done = 0;
  while (!rows->AtEnd()) {
    c.Attempt([&] { o.GridRef = c.grid.CheckGridRef(ValueText(Dbl(rows->Field(QStringLiteral("GRIDREF"))))); });
    c.Attempt([&] { o.RecordDate = c.dates.ReadDate(RequiredText(rows->Field(QStringLiteral("DATE"))), kDisplayForm); });
    c.Attempt([&] { o.Item.CountOne = Dbl(rows->Field(QStringLiteral("COUNTONE"))); });
    c.Attempt([&] { o.Item.CountTwo = Dbl(rows->Field(QStringLiteral("COUNTTWO"))); });
    for (int i = 0; i < 8; ++i)
      c.Attempt([&] { o.Item.User[i] = Dbl(rows->Field(kUser[i])); });
    c.Attempt([&] { o.SpeciesName = ValueText(Dbl(rows->Field(QStringLiteral("ASWASNAME")))); });
    c.AddWorkRecord(o);
    c.host.Progress(0, count, ++done);
    if (c.settings.First500Only && c.RecordCount() >= 501) break;
    c.Attempt([&] { rows->MoveNext(); });
  }
  rows->Close();
}

}  // namespace fenwright
