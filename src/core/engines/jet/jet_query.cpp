/*
 * Scans a query's tokens once to collect what the Access engine must prepare: the tables named
 * after FROM or JOIN, the columns compared with = or IN, and a count query. Aliases found while
 * reading table lists are applied to the compared columns only after the scan, so an alias may
 * appear anywhere in the text. ColumnsToIndex then narrows those columns to the ones a given table
 * actually has.
 */
#include "engines/jet/jet_query.h"

#include "engines/database.h"
#include "engines/sql_tokens.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace fenwright {
namespace {

using TokenKind = SqlTokenKind;
using Token = SqlToken;

// Words that end a table name's alias.
bool IsClauseWord(const Token& t) {
  // Checked wherever a name could be an alias or a column. Without it, in "FROM t WHERE ..." the
  // word WHERE would be taken as the alias of t.
  static const QSet<QString> kWords = {
      QStringLiteral("WHERE"), QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
      QStringLiteral("FULL"),  QStringLiteral("CROSS"), QStringLiteral("OUTER"), QStringLiteral("JOIN"),
      QStringLiteral("ON"),    QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
      QStringLiteral("UNION"), QStringLiteral("LIMIT"), QStringLiteral("SELECT")};
  return t.kind == TokenKind::Word && kWords.contains(t.text);
}

}  // namespace

JetQuery AnalyseQuery(const QString& sql) {
  const QList<Token> t = SqlTokens(sql);
  // An empty token list is reported as a syntax error here, before the scan starts.
  if (t.isEmpty()) SqlSyntaxError(QStringLiteral("no query"), sql);
  JetQuery query;
  const qsizetype n = t.size();
  qsizetype orderAt = -1;  // the ORDER BY that closes the query, outside every bracket

  QHash<QString, QString> aliases;  // alias -> table
  // Keeps first-seen order and drops repeats, so a self-join loads its table only once.
  auto addTable = [&](const QString& name) {
    if (!query.tables.contains(name)) query.tables << name;
  };
  // The table list after FROM or JOIN: "(" may open a join, "a [AS x], b ..." lists.
  auto tablesFrom = [&](qsizetype i) {
    while (true) {
      while (i < n && IsSymbol(t[i], "(")) ++i;
      if (i >= n || !IsName(t[i]) || IsWord(t[i], "SELECT")) return;
      const QString table = t[i].text;
      addTable(table);
      ++i;
      if (i < n && IsWord(t[i], "AS")) ++i;
      // An alias is any following name that is not a clause word, with or without AS. In "FROM
      // Orders o, Items AS i", both o and i map to their tables.
      if (i < n && IsName(t[i]) && !IsClauseWord(t[i])) aliases.insert(t[i++].text, table);
      if (i < n && IsSymbol(t[i], ",")) {
        ++i;
        continue;
      }
      return;
    }
  };
  // A column name ending at i ("col" or "qualifier.col"), if any.
  auto columnEndingAt = [&](qsizetype i) -> std::optional<ComparedColumn> {
    if (i < 0 || !IsName(t[i]) || IsClauseWord(t[i])) return std::nullopt;
    // A qualifier counts only when a dot and a name come directly before the column. "o.ID" gives
    // {o, ID}, while a bare "ID" gives an empty table that later matches any table.
    if (i >= 2 && IsSymbol(t[i - 1], ".") && IsName(t[i - 2])) return ComparedColumn{t[i - 2].text, t[i].text};
    return ComparedColumn{QString(), t[i].text};
  };
  auto compare = [&](const std::optional<ComparedColumn>& c) {
    if (c && !query.compared.contains(*c)) query.compared << *c;
  };

  for (qsizetype i = 0; i < n; ++i) {
    const Token& k = t[i];
    if (IsWord(k, "FROM") || IsWord(k, "JOIN")) {
      tablesFrom(i + 1);
    } else if (IsWord(k, "ORDER") && k.depth == 0 && i + 1 < n && IsWord(t[i + 1], "BY")) {
      // k.at is used as a character offset into sql. A later top-level ORDER BY overwrites an
      // earlier one, so the last one found is the one cut off.
      orderAt = k.at;
    } else if (IsSymbol(k, "=") && i + 1 < n) {
      // "column = value" and, for a join, the column on the right of "a.x = b.y".
      const Token& right = t[i + 1];
      // A leading "-" is taken as the start of a negative number. For "o.ID = ?" or "o.ID = -3",
      // the column to the left of = is recorded.
      const bool value = right.kind == TokenKind::Parameter || right.kind == TokenKind::Text ||
                         right.kind == TokenKind::Number || IsSymbol(right, "-");
      if (value) {
        compare(columnEndingAt(i - 1));
      } else if (IsName(right)) {
        // The right side is qualified only when a dot and a name follow it: "= b.y" gives {b, y},
        // and "= y" gives an unqualified y.
        const bool qualified = i + 3 < n && IsSymbol(t[i + 2], ".") && IsName(t[i + 3]);
        compare(qualified ? ComparedColumn{right.text, t[i + 3].text} : ComparedColumn{QString(), right.text});
      }
    } else if (IsWord(k, "IN") && i + 1 < n && IsSymbol(t[i + 1], "(")) {
      // The column before IN is recorded whatever the list holds, including a subquery.
      compare(columnEndingAt(i - 1));
    }
  }
  // A qualifier that is not a known alias is kept unchanged; when the query qualifies by table
  // name, that is already the table.
  for (ComparedColumn& c : query.compared) c.table = aliases.value(c.table, c.table);

  // Cutting at the top-level ORDER BY keeps the sort out of the count query. Without one, the
  // whole text is wrapped.
  const QString counted = orderAt < 0 ? sql : sql.left(orderAt);
  query.countSql = QStringLiteral("SELECT COUNT(*) FROM (%1) AS counted").arg(counted.trimmed());
  return query;
}

QStringList ColumnsToIndex(const QList<ComparedColumn>& compared, const QString& table, const QStringList& columns) {
  QStringList out;
  for (const ComparedColumn& c : compared)
    if ((c.table.isEmpty() || c.table == table) && columns.contains(c.column) && !out.contains(c.column)) out << c.column;
  return out;
}

}  // namespace fenwright
