#include "storage/wexostore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace {
TWexoStore *gCurrent = nullptr;

QString Describe(const QSqlError &e) {
  QString text = e.databaseText().trimmed();
  if (text.isEmpty())
    text = e.text().trimmed();
  return text;
}
} // namespace

TWexoStore *TWexoStore::Current() { return gCurrent; }

QString TWexoStore::DefaultLocation() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  return dir + QStringLiteral("/wexo.sqlite");
}

TWexoStore *TWexoStore::Open(const QString &location) {
  QString where = location;
  if (where.isEmpty())
    where = qEnvironmentVariable("WEXO_DATABASE");
  if (where.isEmpty())
    where = DefaultLocation();
  auto *store = new TWexoStore;
  try {
    store->Connect(where);
    store->CheckReadable();
    store->Migrate();
  } catch (...) {
    delete store;
    throw;
  }
  gCurrent = store;
  return store;
}

TWexoStore::~TWexoStore() {
  if (gCurrent == this)
    gCurrent = nullptr;
  {
    QSqlDatabase db = Db();
    if (db.isValid())
      db.close();
  }
  QSqlDatabase::removeDatabase(FConnection);
}

void TWexoStore::Connect(const QString &location) {
  FLocation = location;
  FConnection = QStringLiteral("wexo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"))) {
    const QUrl url(location);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
      throw EWexoStoreError(QStringLiteral("Die Datenbankangabe „%1“ ist keine gültige PostgreSQL-Adresse "
                                           "(erwartet: postgresql://benutzer:passwort@rechner:port/datenbank).")
                                .arg(url.toDisplayString(QUrl::RemovePassword)));
    FPostgres = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
    db.setHostName(url.host());
    db.setPort(url.port(5432));
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName());
    db.setPassword(url.password());
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
      throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden: %2")
                                .arg(url.toDisplayString(QUrl::RemovePassword), Describe(db.lastError())));
    return;
  }
  QString path = location;
  if (path.startsWith(QLatin1String("sqlite:")))
    path = path.mid(7);
  if (path.contains(QLatin1String("://")))
    throw EWexoStoreError(QStringLiteral("Die Datenbankangabe „%1“ wird nicht unterstützt. Erlaubt sind ein "
                                         "Dateipfad für SQLite oder postgresql://…")
                              .arg(location));
  FLocation = path;
  const QFileInfo info(path);
  if (path != QLatin1String(":memory:")) {
    if (info.exists() && !info.isFile())
      throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist keine Datei.").arg(path));
    if (info.exists() && !info.isReadable())
      throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist nicht lesbar.").arg(path));
    if (!info.exists() && !QDir().mkpath(info.absolutePath()))
      throw EWexoStoreError(
          QStringLiteral("Das Verzeichnis der Datenbank „%1“ kann nicht angelegt werden.").arg(path));
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
  db.setDatabaseName(path);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open())
    throw EWexoStoreError(
        QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden: %2").arg(path, Describe(db.lastError())));
}

// Reads before anything is written, so a damaged or foreign file stays as it is.
void TWexoStore::CheckReadable() {
  if (FPostgres)
    return;
  // Reading the schema checks the file header without scanning the whole file.
  QSqlQuery q(Db());
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist beschädigt oder keine Datenbank dieses Programms "
                                         "(%2). Sie wurde nicht verändert.")
                              .arg(FLocation, Describe(q.lastError())));
  QSqlQuery fk(Db());
  fk.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

QSqlQuery TWexoStore::Exec(const QString &sql, const QVariantList &params) const {
  QSqlQuery q(Db());
  if (!q.prepare(sql))
    throw EWexoStoreError(QStringLiteral("Datenbankfehler in „%1“: %2").arg(FLocation, Describe(q.lastError())));
  // A null text would be stored as NULL; the tables keep texts, empty or not.
  for (const QVariant &p : params)
    q.addBindValue(p.typeId() == QMetaType::QString && p.toString().isNull() ? QVariant(QStringLiteral("")) : p);
  if (!q.exec()) {
    const QSqlError e = q.lastError();
    const QString text = Describe(e);
    if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("busy"), Qt::CaseInsensitive))
      throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist von einem anderen Arbeitsplatz gesperrt. Bitte "
                                           "versuchen Sie es in einigen Sekunden erneut.")
                                .arg(FLocation));
    throw EWexoStoreError(QStringLiteral("Datenbankfehler in „%1“: %2").arg(FLocation, text));
  }
  return q;
}

void TWexoStore::ExecDirect(const QString &sql) const {
  QSqlQuery q(Db());
  if (!q.exec(sql))
    throw EWexoStoreError(QStringLiteral("Datenbankfehler in „%1“: %2").arg(FLocation, Describe(q.lastError())));
}

QVariant TWexoStore::Scalar(const QString &sql, const QVariantList &params, const QVariant &def) const {
  QSqlQuery q = Exec(sql, params);
  return q.next() ? q.value(0) : def;
}

void TWexoStore::Transaction(const std::function<void()> &body) const {
  QSqlDatabase db = Db();
  if (!db.transaction())
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist gesperrt oder nicht beschreibbar: %2")
                              .arg(FLocation, Describe(db.lastError())));
  try {
    body();
  } catch (...) {
    db.rollback();
    throw;
  }
  if (!db.commit()) {
    const QString text = Describe(db.lastError());
    db.rollback();
    throw EWexoStoreError(
        QStringLiteral("Die Änderung konnte in „%1“ nicht gespeichert werden: %2").arg(FLocation, text));
  }
}

int TWexoStore::StoredVersion() const {
  const QStringList tables = Db().tables();
  if (!tables.contains(QLatin1String("schema_version")))
    return 0;
  return Scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"), {}, 0).toInt();
}

void TWexoStore::Migrate() {
  const int version = StoredVersion();
  if (version > SchemaVersion)
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ hat die Schemaversion %2; dieses Programm kennt nur "
                                         "bis %3. Bitte installieren Sie eine neuere Programmversion. Die Datenbank "
                                         "wurde nicht verändert.")
                              .arg(FLocation)
                              .arg(version)
                              .arg(SchemaVersion));
  if (version == SchemaVersion)
    return;
  const bool fresh = version == 0 && !Db().tables().contains(QLatin1String("clients"));
  // Each step is one transaction together with its version number.
  Transaction([&] {
    if (version < 1)
      MigrateTo1();
    if (version < 2)
      MigrateTo2();
    if (version < 3)
      MigrateTo3();
    Exec(QStringLiteral("DELETE FROM schema_version"));
    Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {SchemaVersion});
    if (fresh)
      SeedDemoData();
  });
}

void TWexoStore::MigrateTo1() {
  const QString autoId = FPostgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  const QStringList ddl = {
      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS branches (client_id INTEGER NOT NULL REFERENCES clients(id), nr INTEGER NOT NULL, "
      "name TEXT NOT NULL, PRIMARY KEY (client_id, nr))",
      "CREATE TABLE IF NOT EXISTS parameters (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS workstation_settings (terminal_id TEXT NOT NULL, name TEXT NOT NULL, "
      "value TEXT NOT NULL, PRIMARY KEY (terminal_id, name))",
      "CREATE TABLE IF NOT EXISTS menu_infos (terminal_id TEXT NOT NULL, tag INTEGER NOT NULL, position INTEGER NOT "
      "NULL, caption TEXT NOT NULL, area TEXT NOT NULL, visible INTEGER NOT NULL, PRIMARY KEY (terminal_id, tag))",
      "CREATE TABLE IF NOT EXISTS menu_permissions (terminal_id TEXT NOT NULL, tag INTEGER NOT NULL, "
      "PRIMARY KEY (terminal_id, tag))",
      QStringLiteral("CREATE TABLE IF NOT EXISTS quick_entries (id %1, position INTEGER NOT NULL, name TEXT NOT NULL, "
                     "operation TEXT NOT NULL, arguments TEXT NOT NULL)")
          .arg(autoId),
      "CREATE INDEX IF NOT EXISTS quick_entries_position ON quick_entries (position)",
      "CREATE TABLE IF NOT EXISTS form_store (form_id TEXT NOT NULL, index_name TEXT NOT NULL, property TEXT NOT "
      "NULL, value TEXT NOT NULL, PRIMARY KEY (form_id, index_name, property))",
      QStringLiteral("CREATE TABLE IF NOT EXISTS operation_journal (id %1, at TEXT NOT NULL, terminal_id TEXT NOT "
                     "NULL, operation TEXT NOT NULL, arguments TEXT NOT NULL)")
          .arg(autoId),
      "CREATE TABLE IF NOT EXISTS operation_faults (operation TEXT PRIMARY KEY, message TEXT NOT NULL)",
      QStringLiteral("CREATE TABLE IF NOT EXISTS pending_work (id %1, kind TEXT NOT NULL, subkind INTEGER NOT NULL "
                     "DEFAULT 0, client_id INTEGER NOT NULL DEFAULT 0, branch_nr INTEGER NOT NULL DEFAULT 0, due_at "
                     "TEXT NOT NULL DEFAULT '', title TEXT NOT NULL DEFAULT '', done INTEGER NOT NULL DEFAULT 0)")
          .arg(autoId),
      "CREATE INDEX IF NOT EXISTS pending_work_open ON pending_work (kind, done, subkind, client_id, due_at)",
      "CREATE TABLE IF NOT EXISTS currencies (code TEXT PRIMARY KEY, name TEXT NOT NULL, selected INTEGER NOT NULL "
      "DEFAULT 0)",
  };
  for (const QString &statement : ddl)
    ExecDirect(statement);
}

// Triggers that keep a counter table of open pending work (open_count per kind,
// sub kind, client, branch and, perDay, due day) in step with every change of
// pending_work. SQLite gets three triggers named <sqlitePrefix>_ai/_ad/_au,
// PostgreSQL one trigger and function named postgresName.
void TWexoStore::KeepOpenWorkCounted(const QString &table, const QString &sqlitePrefix, const QString &postgresName,
                                     bool perDay) {
  const QString key = perDay ? QStringLiteral("(kind, subkind, client_id, branch_nr, due_day)")
                             : QStringLiteral("(kind, subkind, client_id, branch_nr)");
  const QString newValues = QStringLiteral("NEW.kind, NEW.subkind, NEW.client_id, NEW.branch_nr") +
                            (perDay ? QStringLiteral(", substr(NEW.due_at, 1, 10)") : QString());
  const QString oldMatch =
      QStringLiteral("kind = OLD.kind AND subkind = OLD.subkind AND client_id = OLD.client_id AND "
                     "branch_nr = OLD.branch_nr") +
      (perDay ? QStringLiteral(" AND due_day = substr(OLD.due_at, 1, 10)") : QString());
  const QString removeOld =
      QStringLiteral("UPDATE %1 SET open_count = open_count - 1 WHERE OLD.done = 0 AND %2;").arg(table, oldMatch);
  if (FPostgres) {
    ExecDirect(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$ BEGIN "
                              "IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.done = 0 THEN %2 END IF; "
                              "IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.done = 0 THEN "
                              "INSERT INTO %3 VALUES (%4, 1) "
                              "ON CONFLICT %5 DO UPDATE SET open_count = %3.open_count + 1; "
                              "END IF; RETURN NULL; END $$ LANGUAGE plpgsql")
                   .arg(postgresName, removeOld, table, newValues, key));
    ExecDirect(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON pending_work").arg(postgresName));
    ExecDirect(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON pending_work FOR EACH ROW "
                              "EXECUTE FUNCTION %1()")
                   .arg(postgresName));
    return;
  }
  const QString insertNew = QStringLiteral("INSERT INTO %1 SELECT %2, 1 WHERE NEW.done = 0 ON CONFLICT %3 DO UPDATE SET "
                                           "open_count = open_count + 1;")
                                .arg(table, newValues, key);
  const QString create = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_%2 AFTER %3 ON pending_work BEGIN %4 END");
  ExecDirect(create.arg(sqlitePrefix, "ai", "INSERT", insertNew));
  ExecDirect(create.arg(sqlitePrefix, "ad", "DELETE", removeOld));
  ExecDirect(create.arg(sqlitePrefix, "au", "UPDATE", removeOld + ' ' + insertNew));
}

// Counters of open pending work per kind, sub kind, client, branch and due day,
// kept by triggers, so the task list's counts cost the same for a thousand or
// a million rows of work.
void TWexoStore::MigrateTo2() {
  ExecDirect("CREATE TABLE IF NOT EXISTS pending_counts (kind TEXT NOT NULL, subkind INTEGER NOT NULL, client_id "
             "INTEGER NOT NULL, branch_nr INTEGER NOT NULL, due_day TEXT NOT NULL, open_count INTEGER NOT NULL, "
             "PRIMARY KEY (kind, subkind, client_id, branch_nr, due_day))");
  // Covers the count of today's resubmissions and the overview lists without reading the rows.
  ExecDirect("DROP INDEX IF EXISTS pending_work_open");
  ExecDirect("CREATE INDEX IF NOT EXISTS pending_work_due ON pending_work (kind, done, subkind, due_at)");
  KeepOpenWorkCounted(QStringLiteral("pending_counts"), QStringLiteral("pending_work"),
                      QStringLiteral("pending_work_count"), true);
  ExecDirect("DELETE FROM pending_counts");
  ExecDirect("INSERT INTO pending_counts SELECT kind, subkind, client_id, branch_nr, substr(due_at, 1, 10), COUNT(*) "
             "FROM pending_work WHERE done = 0 GROUP BY kind, subkind, client_id, branch_nr, substr(due_at, 1, 10)");
}

// Totals of open pending work without the due day. The day counters alone made
// a count of all resubmissions sum one row per day of history (years of them);
// with the totals, that count subtracts only the days still ahead.
void TWexoStore::MigrateTo3() {
  ExecDirect("CREATE TABLE IF NOT EXISTS pending_totals (kind TEXT NOT NULL, subkind INTEGER NOT NULL, client_id "
             "INTEGER NOT NULL, branch_nr INTEGER NOT NULL, open_count INTEGER NOT NULL, "
             "PRIMARY KEY (kind, subkind, client_id, branch_nr))");
  // The days still ahead are a range of this index, not a pass over every day.
  ExecDirect("CREATE INDEX IF NOT EXISTS pending_counts_day ON pending_counts (kind, subkind, due_day, open_count)");
  KeepOpenWorkCounted(QStringLiteral("pending_totals"), QStringLiteral("pending_totals"),
                      QStringLiteral("pending_work_total"), false);
  ExecDirect("DELETE FROM pending_totals");
  ExecDirect("INSERT INTO pending_totals SELECT kind, subkind, client_id, branch_nr, SUM(open_count) "
             "FROM pending_counts GROUP BY kind, subkind, client_id, branch_nr");
}

int TWexoStore::OpenWorkCount(const QString &kind, int subkind) const {
  if (subkind < 0)
    return Scalar(QStringLiteral("SELECT COALESCE(SUM(open_count), 0) FROM pending_totals WHERE kind = ?"), {kind}, 0)
        .toInt();
  return Scalar(QStringLiteral("SELECT COALESCE(SUM(open_count), 0) FROM pending_totals WHERE kind = ? AND subkind = ?"),
                {kind, subkind}, 0)
      .toInt();
}

void TWexoStore::SeedDemoData() {
  const QList<std::pair<int, QString>> clients = {
      {1, "Modehaus Brandt GmbH"}, {2, "Sport & Freizeit Keller KG"}, {3, "Schuhhaus am Markt e.K."}};
  for (const auto &c : clients)
    Exec("INSERT INTO clients (id, name) VALUES (?, ?)", {c.first, c.second});
  const QList<std::tuple<int, int, QString>> branches = {
      {1, 1, "Zentrale Hannover"}, {1, 2, "Filiale Celle"},   {1, 3, "Filiale Hildesheim"},
      {2, 1, "Zentrale Freiburg"}, {2, 2, "Filiale Lörrach"}, {3, 1, "Stammhaus Bamberg"}};
  for (const auto &b : branches)
    Exec("INSERT INTO branches (client_id, nr, name) VALUES (?, ?, ?)",
         {std::get<0>(b), std::get<1>(b), std::get<2>(b)});
  const QList<std::pair<QString, QString>> parameters = {
      {"MANDLIEF", "N"}, {"QUERFAMA", "J"}, {"EXITERLAUBT", "J"}};
  for (const auto &p : parameters)
    Exec("INSERT INTO parameters (name, value) VALUES (?, ?)", {p.first, p.second});
  const QList<std::pair<QString, QString>> currencies = {
      {"EUR", "Euro"}, {"CHF", "Schweizer Franken"}, {"USD", "US-Dollar"}, {"GBP", "Pfund Sterling"},
      {"DKK", "Dänische Krone"}};
  for (const auto &c : currencies)
    Exec("INSERT INTO currencies (code, name, selected) VALUES (?, ?, ?)", {c.first, c.second, c.first == "EUR" ? 1 : 0});

  // Pending work of every kind the task list counts.
  const QDateTime now = QDateTime::currentDateTime();
  auto add = [&](const QString &kind, int subkind, int client, int branch, const QDateTime &due, const QString &title) {
    Exec("INSERT INTO pending_work (kind, subkind, client_id, branch_nr, due_at, title) VALUES (?, ?, ?, ?, ?, ?)",
         {kind, subkind, client, branch, due.isValid() ? due.toString(Qt::ISODate) : QString(), title});
  };
  add("WDVO", 0, 1, 0, now.addDays(-2), "Nachbestellung Jeans Slim Fit prüfen");
  add("WDVO", 0, 1, 0, now.addDays(-1), "Lieferantenrabatt Herbstware klären");
  add("WDVO", 0, 1, 0, now.addDays(-1), "Preisänderung Sneaker Classic");
  add("WDVO", 0, 1, 0, now.addDays(5), "Inventurvorbereitung Lager 2");
  add("BEDA", 0, 1, 0, {}, "Strickpullover Gr. M, 12 Stück");
  add("BEDA", 0, 1, 0, {}, "Wanderschuh Trail, 6 Paar");
  add("DIIM", 0, 1, 0, {}, "Importierte Auftragsposition 4711-01");
  add("SCAN", 0, 1, 0, {}, "Lieferung DESADV 88231");
  add("SCAN", 0, 1, 0, {}, "Lieferung DESADV 88232");
  add("SCAN", 0, 1, 0, {}, "Lieferung DESADV 88240");
  add("EXFE", 1, 1, 0, {}, "Export Artikelstamm: EAN fehlt");
  add("EXFE", 2, 1, 0, {}, "YUPA-Master: Lieferantennummer unbekannt");
  add("INVO", 0, 1, 0, {}, "INVOIC 2026-4411");
  add("INVO", 0, 1, 0, {}, "INVOIC 2026-4412");
  add("UNVO", 0, 1, 0, {}, "Rechnung 118 ohne Positionen");
  add("QUFA", 0, 1, 0, {}, "Querfaktura Filiale Celle");
  add("WAVE", 2, 1, 0, {}, "Verteilung Herbstkollektion");
  add("WAVE", 2, 1, 0, {}, "Verteilung Sportsocken");
  add("WAVE", 3, 1, 0, {}, "Verteilung Winterjacken (erledigt)");

  const QList<std::tuple<QString, QString, QString>> entries = {
      {"Wareneingang Artikelnummer", "WEArtikelBekannt", "false"},
      {"Offene Dispositionen", "DIDispositionenliste", "false"},
      {"Artikelübersicht", "ArtinfoUebersicht", ""},
      {"Rechnung erfassen", "Rechnungskontrolle", ""}};
  int position = 0;
  for (const auto &e : entries)
    Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (?, ?, ?, ?)",
         {position++, std::get<0>(e), std::get<1>(e), std::get<2>(e)});
}
