#include "sources/marlpit.h"

#include "base/paths.h"
#include "base/run_error.h"
#include "base/values.h"
#include "sources/source_database.h"
#include "sources/source_kinds.h"

namespace fenwright {
namespace {

// A field that must hold a value to be turned into text.
QString RequiredText(const QVariant& value) {
  if (IsNull(value)) throw RunError(ErrorKind::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
  return ValueText(value);
}

const QString kUser[8] = {QStringLiteral("USER1"), QStringLiteral("USER2"), QStringLiteral("USER3"),
                          QStringLiteral("USER4"), QStringLiteral("USER5"), QStringLiteral("USER6"),
                          QStringLiteral("USER7"), QStringLiteral("USER8")};

}  // namespace

MarlpitExtraction::MarlpitExtraction(const ExtractionSetup& setup)
    : settings_(setup.settings), setup_(setup), dates_(setup.dates), password_(setup.settings.DefaultAccessPassword) {}

std::unique_ptr<Extraction> MakeMarlpitExtraction(const ExtractionSetup& setup) {
  return std::make_unique<MarlpitExtraction>(setup);
}

void MarlpitExtraction::Run(ExtractionRun& run) {
  const ExportSettings& s = settings_;
  std::unique_ptr<Database> database;
  Attempt(run, [&] { database = OpenSourceDatabase(setup_.engines, s, password_, run); });
  if (!database) throw JumpToWrapUp{};

  std::unique_ptr<Recordset> rows;
  Attempt(run, [&] { rows = database->Query(Query()); });
  if (!rows || rows->AtEnd()) return;
  rows->MoveLast();
  const qint64 count = rows->RowCount();
  Feedback& feedback = run.feedback();
  feedback.Progress(count, 0);
  rows->MoveFirst();

  // Which count the abundance rules read, and which user fields hold the method and stage.
  const bool countTwo = (s.SymbolSource == SymbolRule::NumericAbundance && s.NumericUseCountTwo == 1) ||
                        (s.SymbolSource == SymbolRule::AbundanceRange && s.RangeUseCountTwo == 1);
  const int methodField = s.SymbolSource == SymbolRule::SampleMethod ? s.SampleUserField : 0;
  const int stageField = s.SymbolSource == SymbolRule::Stage ? s.StageUserField : 0;
  auto userText = [](const std::array<QVariant, 8>& user, int field, QString& carried) {
    if (field >= 1 && field <= 8) carried = ValueText(user[field - 1]);
    return carried;  // a field number outside 1..8 keeps the previous record's text
  };

  Occurrence o;
  QVariant countOne, countTwoValue;
  std::array<QVariant, 8> user;
  // Every user field is read from the first row; after that only the one the symbol rule
  // uses, unless one of them could not be read (the table lacks it): then every row reads
  // them all, and says so each time, as the first did.
  bool readEveryUserField = true;
  qint64 done = 0;
  while (!rows->AtEnd()) {
    Attempt(run, [&] { o.GridRef = grid_.CheckGridRef(ValueText(Dbl(rows->Field(QStringLiteral("GRIDREF"))))); });
    Attempt(run, [&] { o.RecordDate = dates_.Display(RequiredText(rows->Field(QStringLiteral("DATE")))); });
    Attempt(run, [&] { countOne = Dbl(rows->Field(QStringLiteral("COUNTONE"))); });
    Attempt(run, [&] { countTwoValue = Dbl(rows->Field(QStringLiteral("COUNTTWO"))); });
    if (readEveryUserField) {
      bool allRead = true;
      for (int i = 0; i < 8; ++i) allRead = Attempt(run, [&] { user[i] = Dbl(rows->Field(kUser[i])); }) && allRead;
      readEveryUserField = !allRead;
    } else {
      for (const int field : {methodField, stageField})
        if (field >= 1 && field <= 8) Attempt(run, [&] { user[field - 1] = Dbl(rows->Field(kUser[field - 1])); });
    }
    Attempt(run, [&] { o.SpeciesName = ValueText(Dbl(rows->Field(QStringLiteral("ASWASNAME")))); });
    o.CountOne = countTwo ? countTwoValue : countOne;
    if (s.SymbolSource == SymbolRule::SampleMethod) o.SampleMethod = userText(user, methodField, lastMethod_);
    if (s.SymbolSource == SymbolRule::Stage) o.Stage = userText(user, stageField, lastStage_);
    run.AddRecord(o);
    feedback.Progress(count, ++done);
    if (!feedback.KeepGoing()) break;
    Attempt(run, [&] { rows->MoveNext(); });
  }
  rows->Close();
}

}  // namespace fenwright
