/*
 * Scans a query once, left to right, into the token list the header declares: white space and
 * comments are skipped, quotes are matched along with their doubled-character escapes, and words
 * and quoted names are upper-cased. Each token records where it starts and how many parentheses
 * are open around it. Every malformed case goes through SqlSyntaxError, which throws with the
 * reason and the whole query.
 */
#include "engines/sql_tokens.h"

#include "base/run_error.h"

#include <QStringList>

namespace fenwright {
namespace {

bool IsWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// "$", "#" and "@" appear in SQL Server's names (temporary tables, variables).
bool IsWordPart(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
         c == QLatin1Char('@');
}

}  // namespace

void SqlSyntaxError(const QString& why, const QString& sql) {
  throw RunError(ErrorKind::Other, QStringLiteral("Syntax error in query (%1): %2").arg(why, sql),
                 error_number::kSyntaxError);
}

QList<SqlToken> SqlTokens(const QString& sql) {
  QList<SqlToken> tokens;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  int depth = 0;
  // Searches from the character after the opening one at i. Inside quotes and quoted names a
  // doubled closer is skipped, so 'it''s' closes at its last quote. For "]" the first one always
  // closes. Reaching the end throws.
  auto closing = [&](QChar close, const char* what) {
    // The position of the closing character; a doubled one stands for itself.
    qsizetype j = i + 1;
    while (true) {
      if (j >= n) SqlSyntaxError(QStringLiteral("unclosed %1").arg(QLatin1String(what)), sql);
      if (sql[j] == close) {
        if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
          j += 2;
          continue;
        }
        return j;
      }
      ++j;
    }
  };
  // Takes i and depth before the caller moves past the token. A "(" therefore carries the depth
  // outside it, and a ")" carries the depth after its decrement. In "(a)" the brackets have depth
  // 0 and "a" has depth 1.
  auto add = [&](SqlTokenKind kind, QString text) { tokens.append({kind, std::move(text), i, depth}); };
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) SqlSyntaxError(QStringLiteral("unclosed comment"), sql);
      i = end + 2;
    } else if (c == QLatin1Char('\'')) {
      const qsizetype end = closing(QLatin1Char('\''), "quote");
      // Text keeps its quotes and doubled quotes and is not upper-cased.
      add(SqlTokenKind::Text, sql.mid(i, end + 1 - i));
      i = end + 1;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      const qsizetype end = closing(close, c == QLatin1Char('[') ? "bracket" : "quoted name");
      // Only the name between the delimiters is kept, upper-cased, so [Name], "NAME" and `name`
      // give equal text.
      add(SqlTokenKind::Quoted, sql.mid(i + 1, end - i - 1).toUpper());
      i = end + 1;
    } else if (IsWordStart(c)) {
      qsizetype j = i + 1;
      while (j < n && IsWordPart(sql[j])) ++j;
      add(SqlTokenKind::Word, sql.mid(i, j - i).toUpper());
      i = j;
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
      // Letters and dots continue a number, so "12.5", "1e5" and "0x1F" are single tokens. A sign
      // is not included: "1e-5" gives "1e", "-" and "5".
      qsizetype j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.'))) ++j;
      add(SqlTokenKind::Number, sql.mid(i, j - i));
      i = j;
    } else if (c == QLatin1Char('?')) {
      add(SqlTokenKind::Parameter, QStringLiteral("?"));
      ++i;
    } else if (c == QLatin1Char('(')) {
      add(SqlTokenKind::Symbol, QStringLiteral("("));
      ++depth;
      ++i;
    } else if (c == QLatin1Char(')')) {
      // An unmatched ")" throws before any token is added for it.
      if (--depth < 0) SqlSyntaxError(QStringLiteral("a \")\" without its \"(\""), sql);
      add(SqlTokenKind::Symbol, QStringLiteral(")"));
      ++i;
    } else {
      static const QStringList kPairs = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
      const QString pair = sql.mid(i, 2);
      // At the last character, mid returns one character, which is not in the list, so the length
      // is 1.
      const qsizetype length = kPairs.contains(pair) ? 2 : 1;
      add(SqlTokenKind::Symbol, sql.mid(i, length));
      i += length;
    }
  }
  if (depth != 0) SqlSyntaxError(QStringLiteral("a \"(\" without its \")\""), sql);
  return tokens;
}

}  // namespace fenwright
