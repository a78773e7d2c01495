// Data for the benchmarks: work files (with the same records as text lines for GNU
// sort), MapMate exports of a given size, and Recorder 2002 databases of a given shape.
#include "export/work_file.h"
#include "support/recorder_generator.h"
#include "support/taxon_names.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdio>

using namespace fenwright;

namespace {

// Names 0 to count−1 from the generator, in index order, so a given count always yields the same
// list.
QStringList SpeciesNames(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << test::GeneratedSpeciesName(i);
  return names;
}

// A recording scheme's species list: a few thousand names, each with how common it is.
struct SpeciesList {
  // One name per species, in the same order as cumulative.
  QList<QByteArray> names;  // UTF-8
  // Running totals of the species' weights: entry i is the sum of weights 0 to i, so the last
  // entry is the total.
  QList<quint32> cumulative;
  explicit SpeciesList(int count) {
    quint32 total = 0;
    for (int i = 0; i < count; ++i) {
      names << test::GeneratedTaxonName(i).toUtf8();
      // Integer weight 1 + 20000/(i+8). Species 0 gets 2501, species 1 gets 2223, and from species
      // 19993 on each gets 1.
      total += 1 + 20000 / (i + 8);  // a few common species, a long tail of rare ones
      cumulative << total;
    }
  }
  const QByteArray& Pick(QRandomGenerator& random) const {
    // Draws r in [0, total) and takes the first running total above r, so each species is picked
    // with chance weight over total. With totals 2501 and 4724, r = 2501 picks species 1. Needs at
    // least one species.
    const quint32 r = random.bounded(cumulative.last());
    return names[std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()];
  }
};

// References of every British 100 km square at the precisions recorders use.
QByteArray VariedGridRef(QRandomGenerator& random) {
  static const char* squares[] = {"SV", "SW", "SX", "SY", "SZ", "TV", "SR", "SS", "ST", "SU", "TQ", "TR", "SM", "SN",
                                  "SO", "SP", "TL", "TM", "SH", "SJ", "SK", "TF", "TG", "SC", "SD", "SE", "TA", "NW",
                                  "NX", "NY", "NZ", "NR", "NS", "NT", "NU", "NL", "NM", "NN", "NO", "NF", "NG", "NH",
                                  "NJ", "NK", "NB", "NC", "ND", "HW", "HY", "HZ", "HT", "HU", "HP"};
  // The count comes from the array's size, so squares can be added without changing it.
  const QByteArray square = squares[random.bounded(int(sizeof squares / sizeof *squares))];
  auto digits = [&](int n) {
    QByteArray d;
    for (int i = 0; i < n; ++i) d += char('0' + random.bounded(10));
    return d;
  };
  // Ten equal cases set the mix: 100 m three in ten, 1 km two in ten, and 10 km, tetrad, 10 m,
  // lower case and quadrant one in ten each.
  switch (random.bounded(10)) {
    case 0: return square + digits(2);                                        // 10 km
    // A tetrad letter, one of the 25 in the string, after the two digits of the 10 km square.
    case 1: return square + digits(2) + char("ABCDEFGHIJKLMNPQRSTUVWXYZ"[random.bounded(25)]);  // tetrad
    case 2: case 3: return square + digits(4);                                // 1 km
    case 4: case 5: case 6: return square + digits(6);                        // 100 m
    case 7: return square + digits(8);                                        // 10 m
    // The 1 km form with the square's letters lowered, e.g. su1234.
    case 8: return square.toLower() + digits(4);                              // typed in lower case
    // Two digits and a quadrant with equal chance, e.g. TQ38NE or TQ38SW.
    default: return square + digits(2) + (random.bounded(2) ? "NE" : "SW");   // quadrant
  }
}

// A narrower mix than VariedGridRef: 14 squares, upper case only. 10 km and 1 km take one in four
// each and 100 m the remaining half. Digits are zero-padded, so 7 at 10 km gives SU07.
QString RandomGridRef(QRandomGenerator& random) {
  static const char* squares[] = {"SU", "SP", "TQ", "TL", "SK", "SE", "NZ", "NT", "SJ", "SO", "ST", "SX", "SD", "NY"};
  const QString square = QLatin1String(squares[random.bounded(14)]);
  switch (random.bounded(4)) {
    case 0: return square + QStringLiteral("%1").arg(random.bounded(100), 2, 10, QLatin1Char('0'));
    case 1: return square + QStringLiteral("%1").arg(random.bounded(10000), 4, 10, QLatin1Char('0'));
    default: return square + QStringLiteral("%1").arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
  }
}

// Writes count fixed-length records to path, and the same bytes, each followed by a newline, to
// linesPath. Returns status 1 when either file cannot be opened.
int WorkFile(const QString& path, const QString& linesPath, qint64 count) {
  QFile work(path), lines(linesPath);
  if (!work.open(QIODevice::WriteOnly) || !lines.open(QIODevice::WriteOnly)) return 1;
  QRandomGenerator random(1);
  const QStringList names = SpeciesNames(800);
  // One buffer of kLength spaces is reused for every record; EncodeWorkRecordInto fills it in
  // place before each write.
  QByteArray record(WorkRecordLayout::kLength, ' ');
  for (qint64 i = 0; i < count; ++i) {
    // Each record gets a first field of a letter A to H, one of 800 names, a reference from
    // RandomGridRef, and a day 01 to 28 of June 2001.
    EncodeWorkRecordInto(record.data(), QString(QChar('A' + random.bounded(8))), names[random.bounded(names.size())],
                         RandomGridRef(random), QStringLiteral("%1/06/2001").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')));
    work.write(record);
    lines.write(record);
    lines.write("\n", 1);
  }
  return 0;
}

// A MapMate export as a county scheme might send it: 2,500 species (or as many as
// asked), common and rare,
// references at every precision over all of Britain, dates in several forms, counts
// as numbers and as words, many recorders, methods and stages.
int MapMate(const QString& path, qint64 count, int speciesCount) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  // Fixed seed 2, so a given count and species count always give the same file.
  QRandomGenerator random(2);
  const SpeciesList species(speciesCount);
  static const char* recorders[] = {"A. Recorder", "J. Smith", "M. O'Brien", "R. Thompson & S. Thompson",
                                    "Dr P. Müller", "County Moth Group", "E. Evans", "K. Nakamura"};
  static const char* methods[] = {"Field Observation", "Light Trap", "Pitfall Trap", "Sweep Net", "Kick Sample",
                                  "Field Record", "Museum Specimen", ""};
  static const char* stages[] = {"Ad", "Larva", "Pupa", "Ov", "Ex", "Co", "Juvenile", ""};
  static const char* counts[] = {"1", "2", "3", "5", "12", "c. 20", "Present", "", "40+", "150"};
  file.write("MapMate export\r\n");
  file.write("Key\tTaxon ID\tTaxon\tSite\tGridref\tVC\tQuantity\tDate\tRecorder\tMethod\tStage\r\n");
  QByteArray line;
  for (qint64 i = 0; i < count; ++i) {
    // bounded's upper limit is exclusive: days 1 to 28, months 1 to 12, years 1950 to 2025.
    const int day = random.bounded(1, 29), month = random.bounded(1, 13), year = 1950 + random.bounded(76);
    QByteArray date;
    // One in eight dates is a year alone. One in eight is an unpadded day/month with the year
    // modulo 100, e.g. 5/3/3 for 2003. The other six in eight are dd/mm/yyyy.
    switch (random.bounded(8)) {
      case 0: date = QByteArray::number(year); break;
      case 1: date = QByteArray::number(day) + "/" + QByteArray::number(month) + "/" + QByteArray::number(year % 100); break;
      default:
        date = QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year).toLatin1();
    }
    // Fields follow the header's order, tab separated and ended by CR LF: the row number as key, a
    // T-prefixed taxon ID, the picked name, a site, a reference, a VC of 1 to 112, then quantity,
    // date, recorder, method and stage.
    line = QByteArray::number(i) + "\tT" + QByteArray::number(random.bounded(60000)) + "\t" + species.Pick(random) +
           "\t" + (random.bounded(3) ? "Fen Site " : "Wood ") + QByteArray::number(random.bounded(5000)) + "\t" +
           VariedGridRef(random) + "\t" + QByteArray::number(random.bounded(1, 113)) + "\t" +
           counts[random.bounded(10)] + "\t" + date + "\t" + QByteArray(recorders[random.bounded(8)]) + "\t" +
           methods[random.bounded(8)] + "\t" + stages[random.bounded(8)] + "\r\n";
    file.write(line);
  }
  // Closing line written after the records, as in TextShape's files.
  file.write("End of export\r\n");
  return 0;
}

// The other export shapes the benchmark runs, as recording schemes send them:
//  - "few": a moth-trap scheme's 40 species, short lines of only the columns MapMate
//    needs, dates as day/month/year;
//  - "many": 20,000 taxa with their authors (long names), long lines with habitat and
//    comment columns beyond the 19th;
//  - "levana": a Levana butterfly export, 14 columns, the name in column 11.
int TextShape(const QString& path, qint64 count, const QByteArray& shape) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  // Seed 3 serves all three shapes. The date lambda draws fresh numbers on each call, so several
  // dates in one line differ.
  QRandomGenerator random(3);
  static const char* authors[] = {"L.", "(Linnaeus, 1758)", "(Fabricius, 1775)", "Hübner, 1808", "(Denis & Schiffermüller, 1775)",
                                  "Stephens, 1829", "(Haworth, 1809)", "Guenée, 1852", "Curtis, 1831"};
  auto date = [&] {
    return QStringLiteral("%1/%2/%3").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')).arg(random.bounded(1, 13), 2, 10, QLatin1Char('0'))
        .arg(1970 + random.bounded(56)).toLatin1();
  };
  QByteArray line;
  // Eight columns only: Taxon ID, Site and VC are left empty and the quantity is 1 to 39.
  if (shape == "few") {
    const SpeciesList species(40);
    file.write("MapMate export\r\nKey\tTaxon ID\tTaxon\tSite\tGridref\tVC\tQuantity\tDate\r\n");
    for (qint64 i = 0; i < count; ++i) {
      line = QByteArray::number(i) + "\t\t" + species.Pick(random) + "\t\t" + VariedGridRef(random) + "\t\t" +
             QByteArray::number(random.bounded(1, 40)) + "\t" + date() + "\r\n";
      file.write(line);
    }
  } else if (shape == "many") {
    QList<QByteArray> names;
    QList<quint32> cumulative;
    quint32 total = 0;
    // Same scheme as SpeciesList but over 20,000 names, with weight 1 + 4000/(i+20): 201 for the
    // first name and 1 from index 3981 on.
    for (int i = 0; i < 20000; ++i) {
      // Each name carries one of the nine authors in turn (i % 9), which lengthens it.
      names << (test::GeneratedTaxonName(i) + QLatin1Char(' ') + QString::fromUtf8(authors[i % 9])).toUtf8();
      total += 1 + 4000 / (i + 20);
      cumulative << total;
    }
    static const char* habitats[] = {"Broadleaved woodland, ride edge with bramble and nettle", "Chalk grassland",
                                     "Garden, actinic trap on lawn beside hawthorn hedge", "Fen carr", "Shingle beach"};
    file.write("MapMate export\r\nKey\tTaxon ID\tTaxon\tSite\tGridref\tVC\tQuantity\tDate\tRecorder\tMethod\tStage"
               "\tDeterminer\tHabitat\tComment\tSex\tStatus\tSource\tEntered\tChanged\tProject\tGUID\r\n");
    for (qint64 i = 0; i < count; ++i) {
      const quint32 r = random.bounded(total);
      // The same upper_bound pick as SpeciesList::Pick, over these totals.
      const QByteArray& name = names[std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()];
      // All 21 columns the header names: fixed long habitat and comment texts, two more dates, and
      // a GUID column of 64 random bits in hex between braces.
      line = QByteArray::number(i) + "\t" + QByteArray::number(random.bounded(90000)) + "\t" + name + "\tNature Reserve, compartment " +
             QByteArray::number(random.bounded(400)) + "\t" + VariedGridRef(random) + "\t" + QByteArray::number(random.bounded(1, 113)) +
             "\t" + QByteArray::number(random.bounded(1, 200)) + "\t" + date() + "\tNorth Downs Invertebrate Group" +
             "\tField Observation\tAdult\tDr J. Recorder-Smith\t" + habitats[random.bounded(5)] +
             "\tSeen in good numbers along the south-facing bank in warm sunshine after rain\tmale\tCommon\tField notebook" +
             "\t" + date() + "\t" + date() + "\tCounty atlas survey\t{" + QByteArray::number(random.generate64(), 16) + "}\r\n";
      file.write(line);
    }
  } else if (shape == "levana") {
    const SpeciesList species(70);
    file.write("Levana export\r\nSite\tGridRef\tAltitude\tVC\tRecorder\tDeterminer\tMethod\tHabitat\tComment\tDate\tSpecies"
               "\tCount\tStage\tSex\r\n");
    for (qint64 i = 0; i < count; ++i) {
      // Site comes first and the species name is the eleventh column, after the date, as the
      // Levana header sets out; Determiner, Comment and Sex are empty.
      line = "Transect section " + QByteArray::number(random.bounded(15)) + "\t" + VariedGridRef(random) + "\t" +
             QByteArray::number(random.bounded(400)) + "\t" + QByteArray::number(random.bounded(1, 113)) + "\tButterfly Conservation" +
             "\t\tTransect walk\tDowns\t\t" + date() + "\t" + species.Pick(random) + "\t" + QByteArray::number(random.bounded(1, 60)) +
             "\tAdult\t\r\n";
      file.write(line);
    }
  } else {
    // An unknown shape is reported after the file has been opened, so the file is left created and
    // empty; status 2.
    std::fprintf(stderr, "text shapes: few many levana\n");
    return 2;
  }
  file.write("End of export\r\n");
  return 0;
}

}  // namespace

// NBNDATA.MDB and NBNDICT.MDB of a Recorder 2002 database of the named shape.
int Recorder2002(const QString& folder, qint64 occurrences, const QString& shapeName) {
  // An unknown shape name lists the known ones and returns 2 without writing anything.
  const std::optional<test::RecorderShape> shape = test::NamedRecorderShape(shapeName);
  if (!shape) {
    std::fprintf(stderr, "shapes: %s\n", qPrintable(test::RecorderShapeNames().join(QLatin1Char(' '))));
    return 2;
  }
  // Both database files go into folder. The call returns an error text, which is empty on success.
  const QString error = test::WriteGeneratedRecorder(test::RecorderVersion::Recorder2002, occurrences,
                                                     folder + QStringLiteral("/NBNDATA.MDB"),
                                                     folder + QStringLiteral("/NBNDICT.MDB"), QString(), *shape);
  if (!error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(error));
  return error.isEmpty() ? 0 : 1;
}

int main(int argc, char** argv) {
  // recorder2002 is matched first and only with exactly five arguments; text also needs exactly
  // five, while work and mapmate ignore extra arguments. Counts use toLongLong, which gives 0 for
  // non-numeric text.
  if (argc == 5 && QByteArray(argv[1]) == "recorder2002")  // FOLDER OCCURRENCES SHAPE
    return Recorder2002(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(), QString::fromLocal8Bit(argv[4]));
  if (argc >= 5 && QByteArray(argv[1]) == "work") return WorkFile(argv[2], argv[3], QByteArray(argv[4]).toLongLong());
  // The species count defaults to 2500 when the fifth argument is absent.
  if (argc >= 4 && QByteArray(argv[1]) == "mapmate")
    return MapMate(argv[2], QByteArray(argv[3]).toLongLong(), argc >= 5 ? QByteArray(argv[4]).toInt() : 2500);
  if (argc == 5 && QByteArray(argv[1]) == "text") return TextShape(argv[2], QByteArray(argv[3]).toLongLong(), argv[4]);
  // Any other command line prints the usage and returns 2.
  std::fprintf(stderr,
               "usage: bench_make_data work FILE LINES COUNT | mapmate FILE COUNT [SPECIES] | text FILE COUNT SHAPE |"
               " recorder2002 FOLDER OCCURRENCES SHAPE\n");
  return 2;
}
