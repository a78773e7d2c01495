/*
 * Produces Marlpit site databases for tests. GeneratedMarlpitRow derives every field of a row from
 * its index alone, so a row can be rebuilt whenever it is needed instead of being kept in memory.
 * WriteMarlpitDatabase asks for each row twice, once for MAIN and once for USERDATA, and builds
 * both tables through MdbWriter. The list overload also has an outside reader confirm the row
 * counts.
 */
#include "support/marlpit_fixture.h"

#include "support/mdbtools_check.h"
#include "support/taxon_names.h"

namespace fenwright::test {
namespace {

// Scrambles the bits of x, so neighbouring indices give unrelated values while the same input
// always gives the same output.
quint64 Mix(quint64 x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

MarlpitRow GeneratedMarlpitRow(qint64 index) {
  static const char* squares[] = {"SU", "SP", "TQ", "TL", "SK", "SE", "NZ", "NT", "SJ", "SO", "ST", "SX", "SD", "NY"};
  static const char* methods[] = {"Field Observation", "Trap", "Light Trap", "Sweep Net", "Pitfall"};
  static const char* stages[] = {"Ad", "Ad", "Larva", "Ov", "Ex", "Co"};
  // The +17 keeps index 0 from feeding zero into Mix.
  quint64 r = Mix(quint64(index) + 17);
  // take(n) returns a value in 0..n-1 and then advances r. Every field draws in a fixed order, so
  // adding or reordering a take changes every field after it for every index.
  auto take = [&r](quint64 n) {
    const quint64 v = r % n;
    r = Mix(r);
    return v;
  };
  MarlpitRow row;
  row.record = qint32(index + 1);
  row.name = GeneratedSpeciesName(int(take(320)));
  const QString square = QLatin1String(squares[take(14)]);
  // Cases 2 and 3 both fall to the default, so half the references have six digits. For example,
  // take(100) giving 7 yields "SU07".
  switch (take(4)) {
    case 0: row.gridRef = square + QStringLiteral("%1").arg(take(100), 2, 10, QLatin1Char('0')); break;
    case 1: row.gridRef = square + QStringLiteral("%1").arg(take(10000), 4, 10, QLatin1Char('0')); break;
    default: row.gridRef = square + QStringLiteral("%1").arg(take(1000000), 6, 10, QLatin1Char('0')); break;
  }
  // Days stop at 28 so every month gives a valid date. Years run from 1970 to 2024.
  row.date = QDateTime(QDate(1970 + int(take(55)), 1 + int(take(12)), 1 + int(take(28))), QTime(0, 0));
  row.countOne = QString::number(take(40));
  row.countTwo = qint32(take(25));
  row.user[0] = QLatin1String(methods[take(5)]);
  row.user[1] = QLatin1String(stages[take(6)]);
  // Fields 3 to 8 read "U3-n" to "U8-n", with n from 0 to 6.
  for (int i = 2; i < 8; ++i) row.user[i] = QStringLiteral("U%1-%2").arg(i + 1).arg(take(7));
  return row;
}

bool WriteMarlpitDatabase(const QString& path, qint64 count, const MarlpitRowAt& rowAt,
                          const MdbWriter::Options& options, QString* error) {
  MdbWriter writer(path, options);
  writer.AddTable(QStringLiteral("MAIN"), {{"RECORD", MdbType::LongInteger},
                                          {"GRIDREF", MdbType::Text, 20},
                                          {"DATE", MdbType::DateTime},
                                          {"COUNTONE", MdbType::Text, 20},
                                          {"COUNTTWO", MdbType::LongInteger},
                                          {"ASWASNAME", MdbType::Text, 100}});
  // rowAt is called again for USERDATA, so it must return the same row for the same index.
  for (qint64 i = 0; i < count; ++i) {
    const MarlpitRow row = rowAt(i);
    writer.AddRow({row.record, row.gridRef, row.date, row.countOne, row.countTwo, row.name});
  }
  QList<MdbColumn> userColumns{{"MAINRECORD", MdbType::LongInteger}};
  for (int i = 1; i <= 8; ++i) userColumns << MdbColumn{QStringLiteral("USER%1").arg(i), MdbType::Text, 50};
  writer.AddTable(QStringLiteral("USERDATA"), userColumns);
  // The user fields are stored in the opposite order, as a database that grew by edits.
  for (qint64 i = count - 1; i >= 0; --i) {
    const MarlpitRow row = rowAt(i);
    QVariantList values{row.record};
    for (const QVariant& u : row.user) values << u;
    writer.AddRow(values);
  }
  return writer.Finish(error);
}

bool WriteMarlpitDatabase(const QString& path, const QList<MarlpitRow>& rows, const MdbWriter::Options& options,
                          QString* error) {
  // AddRow failures are not checked here. The writer keeps the first one and Finish reports it.
  if (!WriteMarlpitDatabase(path, rows.size(), [&rows](qint64 i) { return rows[i]; }, options, error)) return false;
  // Fixtures are checked by a reader that is not ours.
  const QString check = CheckWithMdbTools(path, {{QStringLiteral("MAIN"), rows.size()}, {QStringLiteral("USERDATA"), rows.size()}});
  // On success this stores the empty result, so error ends up empty.
  if (error) *error = check;
  return check.isEmpty();
}

}  // namespace fenwright::test
