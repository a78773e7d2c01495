#include "engines/odbc/odbc_engine.h"
#include "engines/sql_tokens.h"

#include <QSet>
#include <algorithm>

namespace fenwright {

QString OdbcCountQuery(const QString& sql) {
  QList<SqlToken> tokens;
  try {
    tokens = SqlTokens(sql);
  } catch (const RunError&) {
    return {};  // the server says what is wrong with it when the query itself runs
  }
  // The query's own words: outside brackets, and not a column named after a keyword
  // ("T.Order"); quoted names ("[From]") are never keywords.
  QList<const SqlToken*> top;
  for (qsizetype k = 0; k < tokens.size(); ++k) {
    const SqlToken& t = tokens[k];
    if (t.depth != 0 || t.kind != SqlTokenKind::Word) continue;
    if (k > 0 && IsSymbol(tokens[k - 1], ".")) continue;
    top << &t;
  }
  if (top.isEmpty() || top[0]->text != QLatin1String("SELECT")) return {};

  static const QSet<QString> kDerived = {QStringLiteral("DISTINCT"), QStringLiteral("TOP"),    QStringLiteral("GROUP"),
                                         QStringLiteral("HAVING"),   QStringLiteral("UNION"),  QStringLiteral("INTERSECT"),
                                         QStringLiteral("EXCEPT"),   QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),
                                         QStringLiteral("FETCH"),    QStringLiteral("WINDOW")};
  qsizetype from = -1, orderBy = -1;
  bool derived = false, hasTop = false;
  for (qsizetype k = 1; k < top.size(); ++k) {
    const QString& w = top[k]->text;
    if (w == QLatin1String("FROM") && from < 0) from = top[k]->at;
    if (w == QLatin1String("ORDER") && k + 1 < top.size() && top[k + 1]->text == QLatin1String("BY"))
      orderBy = top[k]->at;
    if (kDerived.contains(w)) derived = true;
    if (w == QLatin1String("TOP")) hasTop = true;
    if (w == QLatin1String("INTO") || w == QLatin1String("FOR")) return {};
  }
  if (from < 0) return {};
  // A bracket in the select list may be an aggregate, which makes one row of many.
  if (std::any_of(tokens.begin(), tokens.end(),
                  [&](const SqlToken& t) { return t.at < from && IsSymbol(t, "("); }))
    derived = true;

  const qsizetype n = sql.size();
  qsizetype end = n;
  if (orderBy >= 0 && !hasTop) end = orderBy;  // the order does not change the count
  while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';'))) --end;
  const auto marksIn = [&](qsizetype begin, qsizetype stop) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const SqlToken& t) {
      return t.kind == SqlTokenKind::Parameter && t.at >= begin && t.at < stop;
    });
  };
  if (marksIn(end, n)) return {};
  if (!derived) {
    if (marksIn(0, from)) return {};
    return QStringLiteral("SELECT COUNT(*) ") + sql.mid(from, end - from);
  }
  return QStringLiteral("SELECT COUNT(*) FROM (") + sql.left(end) + QStringLiteral(") AS counted");
}

}  // namespace fenwright
