/*
 * Keeps a workstation's snapshot in a file and reads it back. Write puts a magic number, a format
 * number and an identity text first, then the snapshot body from Stream. Read checks those three
 * values in the same order before Unstream rebuilds the body, and returns nothing when any of them
 * differs. Merge adds freshly read parts to the copy that is kept between writes.
 */
#include "storage/wexolocalcopy.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

// Found by the streaming of QList, so outside the anonymous namespace.
QDataStream &operator<<(QDataStream &s, const TStoredMenuInfo &m) { return s << m.Caption << m.Area << m.Tag << m.Visible; }
// Must read the fields in the same order the matching operator<< writes them.
QDataStream &operator>>(QDataStream &s, TStoredMenuInfo &m) { return s >> m.Caption >> m.Area >> m.Tag >> m.Visible; }
QDataStream &operator<<(QDataStream &s, const TStoredQuickEntry &e) {
  return s << e.Id << e.Name << e.Operation << e.Arguments;
}
QDataStream &operator>>(QDataStream &s, TStoredQuickEntry &e) { return s >> e.Id >> e.Name >> e.Operation >> e.Arguments; }
QDataStream &operator<<(QDataStream &s, const TWexoOpenWork::Total &t) {
  return s << t.Of.Kind << qint32(t.Of.Subkind) << qint32(t.Of.Client) << qint32(t.Of.Branch) << qint32(t.Count)
           << t.Version;
}
// The numbers are read into qint32 locals, then Of is rebuilt from them, so the stored width stays
// 32 bits whatever int the key uses.
QDataStream &operator>>(QDataStream &s, TWexoOpenWork::Total &t) {
  qint32 subkind = 0, client = 0, branch = 0, count = 0;
  s >> t.Of.Kind >> subkind >> client >> branch >> count >> t.Version;
  t.Of = {t.Of.Kind, subkind, client, branch};
  t.Count = count;
  return s;
}

namespace {
constexpr quint32 kMagic = 0x5745434f; // "WECO"
// Read accepts a file only when its format equals this value exactly; a file with any other value
// counts as no copy.
constexpr quint32 kFormat = 1;
// What a copy must name to be taken: the release that wrote it, the address
// and the workstation it is of.
QString Identity(const QString &display, const QString &terminal) {
  // The release is part of the identity, so a copy written by another release fails Read's check
  // and is ignored until it is written anew.
  return QStringLiteral(WEXO_VERSION) + QLatin1Char('\n') + display + QLatin1Char('\n') + terminal;
}

// Each list is written as a qint32 count followed by its items; Unstream must mirror this order
// field for field.
void Stream(QDataStream &s, const TWexoSnapshot &c) {
  s << c.Parameters << c.Settings << c.FormStore << qint32(c.Clients.size());
  for (const auto &[id, name] : c.Clients)
    s << qint32(id) << name;
  s << qint32(c.Branches.size());
  for (const auto &[client, nr, name] : c.Branches)
    s << qint32(client) << qint32(nr) << name;
  s << c.MenuInfos << c.Forbidden << c.QuickEntries << c.OpenWork.Totals << qint32(c.OpenWork.WdvoAhead)
    << qint32(c.OpenWork.WdvoLater) << c.OpenWork.Now;
}

bool Unstream(QDataStream &s, TWexoSnapshot &c) {
  qint32 n = 0;
  s >> c.Parameters >> c.Settings >> c.FormStore >> n;
  // The loop stops at the first stream error, so a damaged count cannot keep appending once the
  // file has run out.
  for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    qint32 id = 0;
    QString name;
    s >> id >> name;
    c.Clients.append({id, name});
  }
  s >> n;
  for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    qint32 client = 0, nr = 0;
    QString name;
    s >> client >> nr >> name;
    c.Branches.append({client, nr, name});
  }
  qint32 ahead = 0, later = 0;
  s >> c.MenuInfos >> c.Forbidden >> c.QuickEntries >> c.OpenWork.Totals >> ahead >> later >> c.OpenWork.Now;
  c.OpenWork.WdvoAhead = ahead;
  c.OpenWork.WdvoLater = later;
  // Stream writes every part, so a copy read back claims all of them.
  c.Parts = wpAll;
  // atEnd rejects a file with bytes left over after the last field.
  return s.status() == QDataStream::Ok && s.atEnd();
}
} // namespace

namespace WexoLocalCopy {

QString PathFor(const QString &display, const QString &terminal) {
  // The key is the first 16 hex characters (64 bits) of the SHA-256 of display, newline and
  // terminal, so each address and workstation pair gets its own file.
  const QByteArray key = QCryptographicHash::hash((display + QLatin1Char('\n') + terminal).toUtf8(),
                                                  QCryptographicHash::Sha256).toHex().left(16);
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/kopie-") +
         QString::fromLatin1(key) + QStringLiteral(".dat");
}

std::optional<TWexoSnapshot> Read(const QString &path, const QString &display, const QString &terminal) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  QDataStream s(&file);
  // Read and Write both pin this stream version so their encodings match.
  s.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, format = 0;
  QString identity;
  s >> magic >> format;
  if (magic != kMagic || format != kFormat)
    return std::nullopt;
  s >> identity;
  if (identity != Identity(display, terminal))
    return std::nullopt;
  TWexoSnapshot copy;
  if (!Unstream(s, copy))
    return std::nullopt;
  return copy;
}

bool Write(const QString &path, const QString &display, const QString &terminal, const TWexoSnapshot &copy) {
  // This creates the config folder on the first write; if it fails, open below fails and false is
  // returned.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDataStream s(&file);
  s.setVersion(QDataStream::Qt_6_0);
  s << kMagic << kFormat << Identity(display, terminal);
  Stream(s, copy);
  // If this returns false before commit, QSaveFile drops the partial file and the previous copy
  // stays as it was.
  return s.status() == QDataStream::Ok && file.commit();
}

// Only the parts flagged in read.Parts replace those in copy. Clients and branches go together.
// For example, a copy with wpParameters merged with a read of wpMenu ends up with both flags set.
void Merge(TWexoSnapshot &copy, const TWexoSnapshot &read) {
  if (read.Parts & wpParameters)
    copy.Parameters = read.Parameters;
  if (read.Parts & wpSettings)
    copy.Settings = read.Settings;
  if (read.Parts & wpFormStore)
    copy.FormStore = read.FormStore;
  if (read.Parts & wpClients) {
    copy.Clients = read.Clients;
    copy.Branches = read.Branches;
  }
  if (read.Parts & wpMenu)
    copy.MenuInfos = read.MenuInfos;
  if (read.Parts & wpPermissions)
    copy.Forbidden = read.Forbidden;
  if (read.Parts & wpQuickEntries)
    copy.QuickEntries = read.QuickEntries;
  if (read.Parts & wpOpenWork)
    copy.OpenWork = read.OpenWork;
  copy.Parts |= read.Parts;
}
} // namespace WexoLocalCopy
