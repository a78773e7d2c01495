#pragma once
// Marlpit site databases (MARLPIT.MDB): MAIN with the records and USERDATA with their
// eight user fields, joined on MAIN.RECORD = USERDATA.MAINRECORD.
#include "support/mdb_writer.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>

namespace fenwright::test {

struct MarlpitRow {
  qint32 record = 0;
  QVariant gridRef;   // Text
  QVariant date;      // Date/Time
  QVariant countOne;  // Text
  QVariant countTwo;  // Long Integer
  std::array<QVariant, 8> user;  // Text
  QVariant name;      // ASWASNAME, Text
};

using MarlpitRowAt = std::function<MarlpitRow(qint64 index)>;

// A realistic generated row: a few hundred species, mixed grid-reference precisions,
// counts, methods and stages in the user fields.
MarlpitRow GeneratedMarlpitRow(qint64 index);

bool WriteMarlpitDatabase(const QString& path, qint64 count, const MarlpitRowAt& rowAt,
                          const MdbWriter::Options& options, QString* error);
bool WriteMarlpitDatabase(const QString& path, const QList<MarlpitRow>& rows,
                          const MdbWriter::Options& options = {}, QString* error = nullptr);

}  // namespace fenwright::test
