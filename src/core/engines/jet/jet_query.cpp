#include "engines/jet/jet_query.h"

#include "engines/database.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace fenwright {
namespace {

enum class TokenKind { Word, Quoted, Text, Number, Parameter, Symbol };

struct Token {
  TokenKind kind;
  QString text;       // words and quoted names: upper case; symbols: the characters
  qsizetype at = 0;   // where the token starts in the query
};

[[noreturn]] void SyntaxError(const QString& why, const QString& sql) {
  throw RunError(ErrorKind::Other, QStringLiteral("Syntax error in query (%1): %2").arg(why, sql), error_number::kSyntaxError);
}

bool IsWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsWordPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QList<Token> Tokens(const QString& sql) {
  QList<Token> tokens;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  auto closing = [&](QChar close, const char* what) {
    // Returns the position of the closing character; a doubled one stands for itself.
    qsizetype j = i + 1;
    while (true) {
      if (j >= n) SyntaxError(QStringLiteral("unclosed %1").arg(QLatin1String(what)), sql);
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
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) SyntaxError(QStringLiteral("unclosed comment"), sql);
      i = end + 2;
    } else if (c == QLatin1Char('\'')) {
      const qsizetype end = closing(QLatin1Char('\''), "quote");
      tokens.append({TokenKind::Text, sql.mid(i, end + 1 - i), i});
      i = end + 1;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
      const qsizetype end = closing(c, "quoted name");
      tokens.append({TokenKind::Quoted, sql.mid(i + 1, end - i - 1).toUpper(), i});
      i = end + 1;
    } else if (c == QLatin1Char('[')) {
      const qsizetype end = closing(QLatin1Char(']'), "bracket");
      tokens.append({TokenKind::Quoted, sql.mid(i + 1, end - i - 1).toUpper(), i});
      i = end + 1;
    } else if (IsWordStart(c)) {
      qsizetype j = i + 1;
      while (j < n && IsWordPart(sql[j])) ++j;
      tokens.append({TokenKind::Word, sql.mid(i, j - i).toUpper(), i});
      i = j;
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
      qsizetype j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.'))) ++j;
      tokens.append({TokenKind::Number, sql.mid(i, j - i), i});
      i = j;
    } else if (c == QLatin1Char('?')) {
      tokens.append({TokenKind::Parameter, QStringLiteral("?"), i});
      ++i;
    } else {
      static const QStringList kPairs = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
      const QString pair = sql.mid(i, 2);
      const qsizetype length = kPairs.contains(pair) ? 2 : 1;
      tokens.append({TokenKind::Symbol, sql.mid(i, length), i});
      i += length;
    }
  }
  return tokens;
}

bool IsName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }
bool IsWord(const Token& t, const char* word) { return t.kind == TokenKind::Word && t.text == QLatin1String(word); }
bool IsSymbol(const Token& t, const char* symbol) {
  return t.kind == TokenKind::Symbol && t.text == QLatin1String(symbol);
}

// Words that end a table name's alias.
bool IsClauseWord(const Token& t) {
  static const QSet<QString> kWords = {
      QStringLiteral("WHERE"), QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
      QStringLiteral("FULL"),  QStringLiteral("CROSS"), QStringLiteral("OUTER"), QStringLiteral("JOIN"),
      QStringLiteral("ON"),    QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
      QStringLiteral("UNION"), QStringLiteral("LIMIT"), QStringLiteral("SELECT")};
  return t.kind == TokenKind::Word && kWords.contains(t.text);
}

}  // namespace

JetQuery AnalyseQuery(const QString& sql) {
  const QList<Token> t = Tokens(sql);
  if (t.isEmpty()) SyntaxError(QStringLiteral("no query"), sql);
  JetQuery query;
  const qsizetype n = t.size();
  int depth = 0;
  qsizetype orderAt = -1;  // the ORDER BY that closes the query, outside every bracket

  QHash<QString, QString> aliases;  // alias -> table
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
    if (i >= 2 && IsSymbol(t[i - 1], ".") && IsName(t[i - 2])) return ComparedColumn{t[i - 2].text, t[i].text};
    return ComparedColumn{QString(), t[i].text};
  };
  auto compare = [&](const std::optional<ComparedColumn>& c) {
    if (c && !query.compared.contains(*c)) query.compared << *c;
  };

  for (qsizetype i = 0; i < n; ++i) {
    const Token& k = t[i];
    if (IsSymbol(k, "(")) ++depth;
    else if (IsSymbol(k, ")")) {
      if (--depth < 0) SyntaxError(QStringLiteral("a \")\" without its \"(\""), sql);
    } else if (IsWord(k, "FROM") || IsWord(k, "JOIN")) {
      tablesFrom(i + 1);
    } else if (IsWord(k, "ORDER") && depth == 0 && i + 1 < n && IsWord(t[i + 1], "BY")) {
      orderAt = k.at;
    } else if (IsSymbol(k, "=") && i + 1 < n) {
      // "column = value" and, for a join, the column on the right of "a.x = b.y".
      const Token& right = t[i + 1];
      const bool value = right.kind == TokenKind::Parameter || right.kind == TokenKind::Text ||
                         right.kind == TokenKind::Number || IsSymbol(right, "-");
      if (value) {
        compare(columnEndingAt(i - 1));
      } else if (IsName(right)) {
        const bool qualified = i + 3 < n && IsSymbol(t[i + 2], ".") && IsName(t[i + 3]);
        compare(qualified ? ComparedColumn{right.text, t[i + 3].text} : ComparedColumn{QString(), right.text});
      }
    } else if (IsWord(k, "IN") && i + 1 < n && IsSymbol(t[i + 1], "(")) {
      compare(columnEndingAt(i - 1));
    }
  }
  if (depth != 0) SyntaxError(QStringLiteral("a \"(\" without its \")\""), sql);
  for (ComparedColumn& c : query.compared) c.table = aliases.value(c.table, c.table);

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
