#pragma once
// Text at the file boundary. Files that Windows peers read (work file, DMAP files,
// settings files) hold Windows-1252; inputs are read as UTF-8 when their bytes are
// valid UTF-8 and as Windows-1252 otherwise.
#include <QByteArray>
#include <QString>

namespace fenwright {

// Characters Windows-1252 cannot hold become "?".
QByteArray ToWindows1252(QStringView text);
void AppendWindows1252(QByteArray& out, QStringView text);
QString FromWindows1252(QByteArrayView bytes);

bool IsValidUtf8(QByteArrayView bytes);
// UTF-8 when valid, else Windows-1252. A UTF-8 byte-order mark is dropped.
QString DecodeInputText(QByteArrayView bytes);

}  // namespace fenwright
