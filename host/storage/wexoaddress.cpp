#include "storage/wexoaddress.h"

#include "storage/nativeclient.h"
#include "storage/wexoconnection.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
// Takes an option of this program out of an address (URI query or key=value) and returns its value.
QString TakeOwnOption(QString &address, const QString &key) {
  const QRegularExpression inQuery(QStringLiteral("([?&])%1=([^&]*)(&?)").arg(key));
  const QRegularExpression inPairs(QStringLiteral("(^|\\s)%1\\s*=\\s*(\\S*)").arg(key));
  const bool uri = address.contains(QLatin1String("://"));
  const QRegularExpressionMatch m = (uri ? inQuery : inPairs).match(address);
  if (!m.hasMatch())
    return {};
  const QString value = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
  if (uri) // "?a=1&pooling=x&b=2" keeps its "?" or "&" for the next option
    address.replace(m.capturedStart(), m.capturedLength(), m.captured(3).isEmpty() ? QString() : m.captured(1));
  else
    address.remove(m.capturedStart(), m.capturedLength());
  return value;
}

// key=value text names a PostgreSQL server when it starts with a parameter of libpq's.
bool IsKeyValueAddress(const QString &location) {
  static const QRegularExpression start(
      QStringLiteral("^\\s*(host|hostaddr|port|dbname|user|service|passfile|sslmode|target_session_attrs)\\s*="));
  return start.match(location).hasMatch();
}

// Options whose value is a secret: never shown, never logged.
bool IsSecretOption(QString key) {
  key = QUrl::fromPercentEncoding(key.toUtf8()).trimmed().toLower();
  return key == QLatin1String("password") || key == QLatin1String("sslpassword");
}

// key=value text (libpq's other form): shown without its secret values.
QString RedactKeyValues(const QString &text) {
  static const QRegularExpression secret(
      QStringLiteral("\\b(?:ssl)?password\\s*=\\s*(?:'(?:[^'\\\\]|\\\\.)*'?|\\S*)"),
      QRegularExpression::CaseInsensitiveOption);
  QString shown = text;
  shown.remove(secret);
  return shown.simplified();
}

// libpq reads a URI's user part up to its first "@" and its hosts up to the
// first "/": a raw "@" or "/" in a password turns the rest into host names or
// a port, which its messages then quote. Such an address is refused unread.
void RefuseRawPasswordCharacters(const QString &location, const QString &display) {
  const qsizetype scheme = location.indexOf(QLatin1String("://"));
  if (scheme < 0)
    return;
  const QString rest = location.mid(scheme + 3);
  const qsizetype query = rest.indexOf(QLatin1Char('?'));
  const QString beforeQuery = query < 0 ? rest : rest.left(query);
  const qsizetype slash = beforeQuery.indexOf(QLatin1Char('/'));
  const QString authority = slash < 0 ? beforeQuery : beforeQuery.left(slash);
  const bool secondAt = authority.count(QLatin1Char('@')) > 1;
  const bool atAfterSlash = slash >= 0 && beforeQuery.mid(slash).contains(QLatin1Char('@'));
  if (secondAt || atAfterSlash)
    throw EWexoStoreError(QStringLiteral("Die Datenbankangabe „%1“ ist nicht lesbar: Benutzername oder Passwort "
                                         "enthalten ein „@“ oder „/“. Diese Zeichen müssen dort als „%40“ und „%2F“ "
                                         "geschrieben werden (Prozentkodierung), oder das Passwort steht in ~/.pgpass.")
                              .arg(display));
}
} // namespace

// The shown address is put together from its parts: the scheme, the user (up
// to a colon), the hosts and database after the last "@", and the options
// without secrets. Whatever a password holds ("/", "@", "?"), it stands
// between the first colon and the last "@" and is left out; an address that
// only looks odd is shown with less, never with more.
QString WexoRedactLocation(const QString &location) {
  static const QRegularExpression uri(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://(.*)$"),
                                      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = uri.match(location);
  if (!m.hasMatch())
    return RedactKeyValues(location);
  QString rest = m.captured(2);
  QString user;
  const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) {
    const QString userInfo = rest.left(at);
    qsizetype end = userInfo.size();
    for (QChar stop : {QLatin1Char(':'), QLatin1Char('@'), QLatin1Char('/'), QLatin1Char('?')})
      if (const qsizetype i = userInfo.indexOf(stop); i >= 0)
        end = qMin(end, i);
    user = userInfo.left(end);
    rest = rest.mid(at + 1);
  }
  QString hostAndDatabase = rest;
  QStringList options;
  if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
    hostAndDatabase = rest.left(q);
    for (const QString &option : rest.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
      if (!IsSecretOption(option.section(QLatin1Char('='), 0, 0)))
        options << option;
  }
  return m.captured(1) + QStringLiteral("://") + (user.isEmpty() ? QString() : user + QLatin1Char('@')) +
         hostAndDatabase + (options.isEmpty() ? QString() : QLatin1Char('?') + options.join(QLatin1Char('&')));
}

bool TWexoAddress::IsPostgres(const QString &location) {
  return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://")) ||
         IsKeyValueAddress(location);
}

TWexoAddress TWexoAddress::Parse(const QString &location) {
  TWexoAddress address;
  address.Display = WexoRedactLocation(location);
  address.Postgres = IsPostgres(location);
  if (!address.Postgres)
    return address;
  RefuseRawPasswordCharacters(location, address.Display);
  // "pooling=transaction" is this program's, not libpq's: behind a transaction
  // pooler (PgBouncer) a session is no one's for longer than a transaction.
  QString rest = location;
  address.Pooling = TakeOwnOption(rest, QStringLiteral("pooling"));
  if (!address.Pooling.isEmpty() && address.Pooling != QLatin1String("transaction") &&
      address.Pooling != QLatin1String("session"))
    throw EWexoStoreError(QStringLiteral("Die Verbindungsoption „pooling“ der Datenbankangabe „%1“ kennt nur "
                                         "„transaction“ oder „session“.")
                              .arg(address.Display));
  QString error;
  const QList<std::pair<QString, QString>> given = WexoNative::PgParseConninfo(rest, error);
  if (!error.isEmpty())
    throw EWexoStoreError(QStringLiteral("Die Datenbankangabe „%1“ ist keine gültige PostgreSQL-Adresse: %2")
                              .arg(address.Display, error));
  for (const auto &[key, value] : given)
    address.Options.insert(key, value);
  address.Password = address.Options.take(QStringLiteral("password"));
  return address;
}

// What an administrator reads in pg_stat_activity: "wexo <workstation>", in
// the printable ASCII the server keeps (up to 63 bytes); ";" would end the
// driver's option, so it goes too.
QString TWexoAddress::ApplicationName(const QString &terminal) {
  QString name = QStringLiteral("wexo ") + terminal;
  for (QChar &c : name)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('\'') || c == QLatin1Char('\\') ||
        c == QLatin1Char(';'))
      c = QLatin1Char('?');
  return name.left(63);
}

QString TWexoAddress::DriverOptions() const {
  QStringList options;
  for (auto it = Options.cbegin(); it != Options.cend(); ++it) {
    // The driver splits its options at ";", whatever the quotes.
    if (it.value().contains(QLatin1Char(';')))
      throw EWexoStoreError(QStringLiteral("Die Verbindungsoption „%1“ der Datenbankangabe „%2“ enthält ein „;“, "
                                           "das nicht weitergegeben werden kann.")
                                .arg(it.key(), Display));
    QString quoted = it.value();
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    options << it.key() + QStringLiteral("='") + quoted + QLatin1Char('\'');
  }
  options.sort();
  return options.join(QLatin1Char(';'));
}
