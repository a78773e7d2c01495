#pragma once

#include <QList>
#include <QString>

namespace fenwright {

// The SQL both engines look into before running a query (to index compared columns, to
// count rows for progress) is split into tokens by one scanner: words, quoted names,
// text, numbers, "?" marks and symbols, with comments and white space dropped.
enum class SqlTokenKind { Word, Quoted, Text, Number, Parameter, Symbol };

struct SqlToken {
  SqlTokenKind kind;
  QString text;      // words and quoted names: upper case; symbols: the characters
  qsizetype at = 0;  // where the token starts in the query
  int depth = 0;     // how many brackets are open around it
};

// Throws RunError (Syntax error in query) for an unclosed quote, bracket or comment and
// for brackets that do not pair.
QList<SqlToken> SqlTokens(const QString& sql);

[[noreturn]] void SqlSyntaxError(const QString& why, const QString& sql);

inline bool IsName(const SqlToken& t) { return t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::Quoted; }
inline bool IsWord(const SqlToken& t, const char* word) {
  return t.kind == SqlTokenKind::Word && t.text == QLatin1String(word);
}
inline bool IsSymbol(const SqlToken& t, const char* symbol) {
  return t.kind == SqlTokenKind::Symbol && t.text == QLatin1String(symbol);
}

}  // namespace fenwright
