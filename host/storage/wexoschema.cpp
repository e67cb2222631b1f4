// The schema's versions and steps: which programs may work with a database,
// the steps any start applies (additive) and those only an administrator does
// (breaking), and a window's check that its schema is still usable.
#include "storage/wexostore.h"

#include "framework/qvnframework.h"

#include <QRegularExpression>
#include <QScopeGuard>

QString TWexoStore::Release() { return QStringLiteral(WEXO_VERSION); }

QList<TWexoSchemaStep> TWexoStore::Steps() const {
  QList<TWexoSchemaStep> steps = {
      {1, 0, QStringLiteral("1.0"), QStringLiteral("Grundtabellen"), [](TWexoStore &s) { s.MigrateTo1(); }},
      {2, 0, QStringLiteral("1.0"), QStringLiteral("Zähler offener Arbeit"), [](TWexoStore &s) { s.MigrateTo2(); }},
      {3, 0, QStringLiteral("1.0"), QStringLiteral("Zähler je Tag"), [](TWexoStore &s) { s.MigrateTo3(); }},
      {4, 0, QStringLiteral("1.0"), QStringLiteral("Journal"), [](TWexoStore &s) { s.MigrateTo4(); }},
      {5, 0, QStringLiteral("1.0"), QStringLiteral("Fälligkeiten"), [](TWexoStore &s) { s.MigrateTo5(); }},
      {6, 0, QStringLiteral("1.0"), QStringLiteral("Summen"), [](TWexoStore &s) { s.MigrateTo6(); }},
      {7, 0, QStringLiteral("1.0"), QStringLiteral("Änderungszähler"), [](TWexoStore &s) { s.MigrateTo7(); }},
      {8, 0, QStringLiteral("1.0"), QStringLiteral("Fassungen der Summen"), [](TWexoStore &s) { s.MigrateTo8(); }},
      {9, 0, Release(),
       QStringLiteral("Schemastand mit „arbeitet ab“, zentrales Fehlerprotokoll und Programmstände der Arbeitsplätze"),
       [](TWexoStore &s) { s.MigrateTo9(); }}};
  return steps + FLaterSteps;
}

int TWexoStore::ProgramSchema() const { return FLaterSteps.isEmpty() ? SchemaVersion : FLaterSteps.last().Version; }

// Releases before "works from" read only schema_version, which keeps the
// legacy version until a breaking step raises it; schema_state holds the rest.
TWexoSchemaState TWexoStore::SchemaState() const {
  TWexoSchemaState state;
  if (!HasTable(QStringLiteral("schema_version")))
    return state;
  const int legacy = ReadVersion();
  state = {legacy, legacy, QString()};
  if (legacy < LegacyVersion || !HasTable(QStringLiteral("schema_state")))
    return state;
  static const QRegularExpression plain(QStringLiteral("^[0-9]{1,6}$"));
  TWexoRows rows = FConnection->ExecDirect(QStringLiteral(
      "SELECT CAST(version AS TEXT), CAST(works_from AS TEXT), works_from_release FROM schema_state"));
  const bool one = rows.size() == 1 && rows.next();
  const QString version = one ? rows.value(0).toString() : QString(), from = one ? rows.value(1).toString() : QString();
  if (!one || !plain.match(version).hasMatch() || !plain.match(from).hasMatch() || from.toInt() < 1 ||
      from.toInt() > version.toInt())
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ sagt nicht lesbar, ab welcher Schemaversion Programme mit "
                                         "ihr arbeiten („%2“ ab „%3“). Sie wurde nicht verändert; bitte wenden Sie "
                                         "sich an Ihre Systembetreuung.")
                              .arg(Location(), version.left(20), from.left(20)));
  // A breaking step raised the legacy version too.
  return {qMax(version.toInt(), legacy), qMax(from.toInt(), legacy > LegacyVersion ? legacy : 0),
          rows.value(2).toString().left(40)};
}

QString TWexoStore::RefusalFor(const TWexoSchemaState &state) const {
  if (state.WorksFrom <= ProgramSchema())
    return {};
  return QStringLiteral("Die Datenbank „%1“ hat die Schemaversion %2; mit ihr arbeiten Programme ab Schemaversion %3 "
                        "(%4), dieses Programm kennt nur bis %5. Bitte installieren Sie eine neuere Programmversion. "
                        "Die Datenbank wurde nicht verändert.")
      .arg(Location())
      .arg(state.Version)
      .arg(state.WorksFrom)
      .arg(state.Release.isEmpty() ? QStringLiteral("eine neuere Programmversion")
                                   : QStringLiteral("Programmversion %1 oder neuer").arg(state.Release))
      .arg(ProgramSchema());
}

// The steps above the database's version: an ordinary start stops before the
// first breaking one (a new database takes them all: nobody works with it yet).
QList<TWexoSchemaStep> TWexoStore::PendingSteps(const TWexoSchemaState &state, bool administrator, bool fresh) const {
  QList<TWexoSchemaStep> pending;
  for (const TWexoSchemaStep &step : Steps()) {
    if (step.Version <= state.Version)
      continue;
    if (!administrator && !fresh && step.WorksFrom > state.WorksFrom)
      break;
    pending << step;
  }
  return pending;
}

void TWexoStore::Migrate() { Migrate(SchemaState()); }

void TWexoStore::Migrate(const TWexoSchemaState &state) {
  if (const QString refusal = RefusalFor(state); !refusal.isEmpty())
    throw EWexoStoreError(refusal);
  const QList<TWexoSchemaStep> steps = PendingSteps(state, false, state.Version == 0);
  if (PendingSteps(state, true, false).size() > steps.size())
    QVNInfo()->WriteLog(QStringLiteral("TWexoStore.Migrate"),
                        QStringLiteral("Für die Datenbank „%1“ steht eine Schemaumstellung aus, die nur ein "
                                       "Administrator ausführt: wexo --schema-umstellen.")
                            .arg(Location()));
  if (steps.isEmpty())
    return;
  if (FConnection->ReadOnly())
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ ist schreibgeschützt (%2) und kann deshalb nicht %3 "
                                         "werden.")
                              .arg(Location(), FConnection->State().Reason,
                                   state.Version == 0 ? QStringLiteral("angelegt") : QStringLiteral("aktualisiert")));
  // Creating, migrating and seeding happen once, whoever starts first: the
  // others wait for the lock and then find the schema complete.
  FConnection->SetLongRunning(true);
  const auto timeoutsBack = qScopeGuard([this] { FConnection->SetLongRunning(false); });
  try {
    Transaction([&] { MigrateLocked(false); });
  } catch (const EWexoLocked &) {
    if (!IsPostgres())
      throw;
    if (FMayWait) // the window opens and tries again
      throw EWexoSchemaBusy(Location());
    throw EWexoStoreError(QStringLiteral("Die Datenbank „%1“ wird gerade von einem anderen Arbeitsplatz angelegt "
                                         "oder aktualisiert; nach %2 s wurde das Warten darauf aufgegeben. Bitte "
                                         "starten Sie das Programm in einigen Minuten erneut.")
                              .arg(Location())
                              .arg(TWexoConnection::SchemaLockSeconds));
  }
}

// The schema steps, under the lock that lets one starter do them. On
// PostgreSQL the wait for that lock has a limit, and a starter that stops
// while holding it (a frozen or cut-off till) loses it after that limit, so
// no other start waits without end.
void TWexoStore::MigrateLocked(bool administrator) {
  if (IsPostgres()) {
    // The lock on its own: of several statements sent at once, the driver
    // reports only the first one's failure, and a lock not had must stop here.
    const QStringList lock =
        SchemaLockStatement(FMayWait ? 1 : TWexoConnection::SchemaLockSeconds).split(QStringLiteral("; SELECT "));
    FConnection->ExecDirect(lock.first());
    FConnection->ExecDirect(QStringLiteral("SELECT ") + lock.last());
  }
  const TWexoSchemaState state = SchemaState(); // another starter may have been first
  if (const QString refusal = RefusalFor(state); !refusal.isEmpty())
    throw EWexoStoreError(refusal);
  const bool fresh = state.Version == 0 && !HasTable(QStringLiteral("clients"));
  const QList<TWexoSchemaStep> steps = PendingSteps(state, administrator, fresh);
  if (steps.isEmpty())
    return;
  int worksFrom = fresh ? LegacyVersion : state.WorksFrom;
  QString release = state.Release.isEmpty() ? QStringLiteral("1.0") : state.Release;
  bool raised = false;
  for (const TWexoSchemaStep &step : steps) {
    step.Apply(*this);
    if (step.WorksFrom > worksFrom) {
      worksFrom = step.WorksFrom;
      release = step.Release;
      raised = true;
    }
  }
  Exec(QStringLiteral("DELETE FROM schema_version"));
  Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {qMax(worksFrom, LegacyVersion)});
  Exec(QStringLiteral("DELETE FROM schema_state"));
  Exec(QStringLiteral("INSERT INTO schema_state (version, works_from, works_from_release) VALUES (?, ?, ?)"),
       {steps.last().Version, worksFrom, release});
  if (fresh)
    SeedDemoData();
  // Open windows of the releases that stop here hear of it at once.
  if (raised && IsPostgres())
    ExecDirect(QStringLiteral("SELECT pg_notify('%1', 'wexo-schema'), nextval('open_work_changes')")
                   .arg(TWexoConnection::OpenWorkChannel));
}

void TWexoStore::MigrateTo9() {
  ExecDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_state (version INTEGER NOT NULL, works_from INTEGER NOT "
                            "NULL, works_from_release TEXT NOT NULL DEFAULT '')"));
  // Head office's view of every till: its errors and its release. An SQLite
  // file is one workstation's own: its error log is beside it.
  if (!IsPostgres())
    return;
  const QStringList ddl = {
      "CREATE TABLE IF NOT EXISTS error_reports (id BIGSERIAL PRIMARY KEY, at TIMESTAMPTZ NOT NULL DEFAULT now(), "
      "terminal_id TEXT NOT NULL, place TEXT NOT NULL, message TEXT NOT NULL, release TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS error_reports_terminal ON error_reports (terminal_id, id)",
      "CREATE TABLE IF NOT EXISTS workstation_releases (terminal_id TEXT PRIMARY KEY, release TEXT NOT NULL, "
      "last_start TIMESTAMPTZ NOT NULL)",
      // A row is never changed, and deleted only once it is past keeping (older
      // than 30 days or beyond its workstation's last 1,000): no till removes
      // what another reported.
      "CREATE OR REPLACE FUNCTION error_reports_keep() RETURNS trigger AS $$ BEGIN "
      "IF TG_OP = 'UPDATE' THEN RAISE EXCEPTION 'error_reports: rows are not changed'; END IF; "
      "IF OLD.at >= now() - interval '30 days' AND OLD.id >= COALESCE((SELECT id FROM error_reports WHERE "
      "terminal_id = OLD.terminal_id ORDER BY id DESC OFFSET 999 LIMIT 1), 0) THEN "
      "RAISE EXCEPTION 'error_reports: rows are kept 30 days, the last 1000 of each workstation'; END IF; "
      "RETURN OLD; END $$ LANGUAGE plpgsql",
      "DROP TRIGGER IF EXISTS error_reports_keep ON error_reports",
      "CREATE TRIGGER error_reports_keep BEFORE UPDATE OR DELETE ON error_reports FOR EACH ROW EXECUTE FUNCTION "
      "error_reports_keep()",
      "GRANT SELECT, INSERT, DELETE ON error_reports TO PUBLIC",
      "GRANT USAGE ON SEQUENCE error_reports_id_seq TO PUBLIC",
      "GRANT SELECT, INSERT, UPDATE ON workstation_releases TO PUBLIC"};
  for (const QString &statement : ddl)
    ExecDirect(statement);
}

void TWexoStore::CheckSchemaStillUsable() {
  if (!FReady)
    return;
  QString refusal;
  try {
    refusal = RefusalFor(SchemaState());
  } catch (const EWexoUnreachable &) {
    return; // the connection says so itself
  } catch (const EWexoStoreError &e) {
    refusal = QString::fromUtf8(e.what());
  }
  if (refusal.isEmpty() || FConnection->State().Refused)
    return;
  QVNInfo()->WriteLog(QStringLiteral("TWexoStore.CheckSchema"), refusal);
  FConnection->Refuse(refusal);
}

int TWexoStore::AdministerSchema(const QString &location, bool apply, QString &report,
                                 const QList<TWexoSchemaStep> &laterSteps) {
  try {
    auto store = std::unique_ptr<TWexoStore>(new TWexoStore);
    store->FLaterSteps = laterSteps;
    store->FConnection = std::make_unique<TWexoConnection>(location.isEmpty() ? DefaultLocation() : location);
    store->CheckOwnDatabase();
    const TWexoSchemaState state = store->SchemaState();
    report += QStringLiteral("Datenbank „%1“: Schemaversion %2, Programme arbeiten mit ihr ab Schemaversion %3.\n")
                  .arg(store->Location())
                  .arg(state.Version)
                  .arg(state.WorksFrom);
    if (const QString refusal = store->RefusalFor(state); !refusal.isEmpty()) {
      report += refusal + QLatin1Char('\n');
      return 1;
    }
    const QList<TWexoSchemaStep> steps = store->PendingSteps(state, true, state.Version == 0);
    if (steps.isEmpty()) {
      report += QStringLiteral("Es steht kein Schritt aus.\n");
      return 0;
    }
    int worksFrom = state.WorksFrom;
    for (const TWexoSchemaStep &step : steps) {
      report += QStringLiteral("Schritt %1: %2").arg(step.Version).arg(step.Change);
      if (step.WorksFrom > worksFrom) {
        worksFrom = step.WorksFrom;
        report += QStringLiteral(" – stellt um: danach arbeiten nur noch Programme ab Version %1 (Schemaversion %2) "
                                 "mit der Datenbank; ältere werden beim Start abgewiesen, und ihre offenen Fenster "
                                 "speichern nichts mehr")
                      .arg(step.Release)
                      .arg(step.WorksFrom);
      }
      report += QLatin1Char('\n');
    }
    if (!apply) {
      report += QStringLiteral("Nichts geändert.\n");
      return 0;
    }
    store->FConnection->SetLongRunning(true);
    store->Transaction([&] { store->MigrateLocked(true); });
    const TWexoSchemaState after = store->SchemaState();
    report += QStringLiteral("Ausgeführt: Schemaversion %1, Programme arbeiten ab Schemaversion %2.\n")
                  .arg(after.Version)
                  .arg(after.WorksFrom);
    return 0;
  } catch (const std::exception &e) {
    report += QString::fromUtf8(e.what()) + QLatin1Char('\n');
    return 1;
  }
}
