#pragma once
// A database address as this program reads it, without asking any server:
// which store, how it is shown, and for PostgreSQL the parameters for libpq,
// the password apart and this program's own "pooling=" option taken out.
#include <QHash>
#include <QString>

// Shows an address without its password, whatever its scheme.
QString WexoRedactLocation(const QString &location);

struct TWexoAddress {
  QString Display;                 // without secrets
  bool Postgres = false;
  QString Pooling;                 // "", "transaction" or "session"
  QString Password;                // handed to the driver apart
  QHash<QString, QString> Options; // libpq's parameters as given

  // Throws EWexoStoreError with the reason when the address cannot be used;
  // no message quotes a part of the password.
  static TWexoAddress Parse(const QString &location);
  // A PostgreSQL address (a URI or libpq's key=value text), else an SQLite file.
  static bool IsPostgres(const QString &location);
  // The name a server shows for this workstation's sessions ("wexo KASSE-1"):
  // printable ASCII without quotes, backslashes or ";", at most 63 bytes.
  static QString ApplicationName(const QString &terminal);
  // The options as the driver takes them: key='value' joined by ";".
  QString DriverOptions() const;
};
