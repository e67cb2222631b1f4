/*
 * Reads the program's settings from two hand-parsed INI-style files, the user's and then the
 * system's, and answers lookups with the environment taking precedence over both. A process-wide
 * TConfig, guarded by one mutex, caches the parsed files. The first Value, SourceOf or Check call
 * fills that cache, and Reload only marks it stale so the next call reads the files again. Each
 * file yields its known keys, its unknown keys and at most one problem. Check turns problems, a
 * bad dialogs value or a password in a group- or world-readable file into EQVNConfigError, and
 * logs unknown keys once per file.
 */
#include "framework/qvnconfig.h"

#include "framework/qvnframework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <mutex>

namespace {
// One settings file as read: its values, or why it could not be read.
// The format is the plain "name = value" of an INI file, read by hand:
// QSettings splits a value at commas (a fail-over address list) and gives
// ";" and "\" meanings an address may not want.
struct TConfigFile {
  QString Path;
  QHash<QString, QString> Values;
  // Keys outside Keys(), each listed once, in the order they first appear.
  QStringList Unknown;
  // Empty both for a file read in full and for a missing file, which simply contributes no values.
  QString Problem;
};

// Parsing stops at the first undecodable or malformed line, setting Problem; values from earlier
// lines are already in Values by then.
TConfigFile ReadFile(const QString &path) {
  TConfigFile file;
  file.Path = path;
  const QFileInfo info(path);
  if (!info.exists())
    return file;
  QFile f(path);
  if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
    file.Problem = QStringLiteral("sie kann nicht gelesen werden (%1)").arg(info.isDir() ? QStringLiteral("ein Ordner")
                                                                                        : f.errorString());
    return file;
  }
  static const QRegularExpression pair(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(.*)$"));
  int number = 0;
  for (const QByteArray &raw : f.readAll().split('\n')) {
    ++number;
    // A fresh decoder per line ties a decoding error to its line number; splitting on '\n' leaves
    // any '\r', which trimmed() removes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString line = QString(utf8(raw)).trimmed();
    if (utf8.hasError()) {
      file.Problem = QStringLiteral("Zeile %1 ist kein gültiger UTF-8-Text").arg(number);
      return file;
    }
    // Only these two section headers are skipped; any other "[...]" line fails the pattern below
    // and becomes the file's problem.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
        line == QLatin1String("[General]") || line == QLatin1String("[wexo]"))
      continue;
    const QRegularExpressionMatch m = pair.match(line);
    if (!m.hasMatch()) {
      file.Problem = QStringLiteral("Zeile %1 ist keine Einstellung der Form „name = wert“: „%2“")
                         .arg(number)
                         .arg(line.left(60));
      return file;
    }
    // Names are case-insensitive, so "Database = x" is stored as "database"; a repeated name
    // overwrites the earlier value, as QHash::insert replaces.
    const QString key = m.captured(1).toLower();
    QString value = m.captured(2);
    // One pair of surrounding quotes is dropped, e.g. "\"a b\"" becomes a b; a lone '"' has size 1
    // and is kept.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
      value = value.mid(1, value.size() - 2);
    if (QVNConfig::Keys().contains(key))
      file.Values.insert(key, value);
    else if (!file.Unknown.contains(key))
      file.Unknown << key;
  }
  return file;
}

// The user's file first, then the system's, in the folders XDG names.
QStringList ConfigPaths() {
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Only the first entry counts: "/opt/x:/etc/xdg" gives "/opt/x".
  QString system = qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
  if (system.isEmpty())
    system = QStringLiteral("/etc/xdg");
  return {home + QStringLiteral("/wexo/wexo.conf"), system + QStringLiteral("/wexo/wexo.conf")};
}

struct TConfig {
  std::mutex Lock;
  bool Read = false;
  QList<TConfigFile> Files; // the user's, the system's
  QStringList Told;         // files whose unknown keys were logged
};

TConfig &Config() {
  static TConfig config;
  return config;
}

// Both files, read once until Reload (the caller holds the lock).
void ReadFiles(TConfig &config) {
  if (config.Read)
    return;
  config.Files.clear();
  for (const QString &path : ConfigPaths())
    config.Files << ReadFile(path);
  config.Read = true;
}

// The file holding a setting and its value; null when no file holds it.
const TConfigFile *FileWith(TConfig &config, const QString &key) {
  ReadFiles(config);
  // The user's file comes first, so it wins key by key; a key it lacks still comes from the
  // system's file.
  for (const TConfigFile &file : config.Files)
    if (file.Values.contains(key))
      return &file;
  return nullptr;
}

QString KeyOf(const char *variable) {
  // "WEXO_TERMINAL_ID" becomes "terminal_id".
  return QString::fromLatin1(variable).remove(QStringLiteral("WEXO_")).toLower();
}

// A password written into an address: "password=" or a colon in a URI's user part.
bool HoldsPassword(const QString &address) {
  // Matches password= or sslpassword= at the start or after a blank, '?' or '&', ignoring case.
  static const QRegularExpression key(QStringLiteral("(^|[\\s?&])(ssl)?password\\s*="),
                                      QRegularExpression::CaseInsensitiveOption);
  if (key.match(address).hasMatch())
    return true;
  const qsizetype scheme = address.indexOf(QStringLiteral("://"));
  const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
  return scheme >= 0 && at > scheme && address.mid(scheme + 3, at - scheme - 3).contains(QLatin1Char(':'));
}
} // namespace

namespace QVNConfig {

const QStringList &Keys() {
  static const QStringList keys = {QStringLiteral("database"), QStringLiteral("terminal_id"),
                                   QStringLiteral("error_log"), QStringLiteral("dialogs")};
  return keys;
}

QString Value(const char *variable) {
  // A value of only blanks falls through to the files; a non-blank one is returned untrimmed.
  const QString fromEnvironment = qEnvironmentVariable(variable);
  if (!fromEnvironment.trimmed().isEmpty())
    return fromEnvironment;
  TConfig &config = Config();
  std::lock_guard lock(config.Lock);
  const TConfigFile *file = FileWith(config, KeyOf(variable));
  return file ? file->Values.value(KeyOf(variable)) : QString();
}

QString SourceOf(const char *variable) {
  if (!qEnvironmentVariable(variable).trimmed().isEmpty())
    return {};
  TConfig &config = Config();
  std::lock_guard lock(config.Lock);
  const TConfigFile *file = FileWith(config, KeyOf(variable));
  return file ? file->Path : QString();
}

void Reload() {
  TConfig &config = Config();
  std::lock_guard lock(config.Lock);
  // Nothing is read here; clearing Told lets the next Check log unknown keys again.
  config.Read = false;
  config.Told.clear();
}

void Check() {
  TConfig &config = Config();
  QList<TConfigFile> files;
  {
    std::lock_guard lock(config.Lock);
    ReadFiles(config); // also when the environment names every setting
    // Check then works on a copy without the lock: WriteLog reaches QVNConfig::Value through
    // ErrorLogPath, which takes this non-recursive mutex again.
    files = config.Files;
  }
  for (const TConfigFile &file : files) {
    const auto fail = [&](const QString &why) {
      throw EQVNConfigError(
          QStringLiteral("Die Einstellungsdatei „%1“ kann nicht benutzt werden: %2.").arg(file.Path, why).toStdString());
    };
    if (!file.Problem.isEmpty())
      fail(file.Problem);
    const QString dialogs = file.Values.value(QStringLiteral("dialogs"));
    // A file's value is only checked when WEXO_DIALOGS is unset, since a set variable overrides
    // it.
    if (!dialogs.isEmpty() && dialogs != QLatin1String("auto") && dialogs != QLatin1String("normal") &&
        qEnvironmentVariable("WEXO_DIALOGS").isEmpty())
      fail(QStringLiteral("„dialogs“ kennt nur „auto“ oder „normal“, nicht „%1“").arg(dialogs.left(40)));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (HoldsPassword(file.Values.value(QStringLiteral("database"))) && (QFileInfo(file.Path).permissions() & others))
      fail(QStringLiteral("sie enthält ein Passwort und ist für andere lesbar. Bitte schützen Sie sie "
                          "(chmod 600) oder legen Sie das Passwort in ~/.pgpass ab"));
    bool tell = false;
    {
      std::lock_guard lock(config.Lock);
      // Deciding and recording under the lock means concurrent Checks log a file's unknown keys
      // only once.
      tell = !file.Unknown.isEmpty() && !config.Told.contains(file.Path);
      if (tell)
        config.Told << file.Path;
    }
    if (tell)
      QVNInfo()->WriteLog(QStringLiteral("Einstellungen"),
                          QStringLiteral("Die Einstellungsdatei „%1“ nennt unbekannte Einstellungen (%2); sie werden "
                                         "nicht beachtet. Bekannt sind: %3.")
                              .arg(file.Path, file.Unknown.join(QStringLiteral(", ")), Keys().join(QStringLiteral(", "))));
  }
}
} // namespace QVNConfig
