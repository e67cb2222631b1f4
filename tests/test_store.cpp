// The database and the data module on it: migration, refusal of bad files,
// journal and faults, stored menu settings, quick entries and their files.
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datamodule/schnelleinstiegdatei.h"
#include "components/qvnsearch.h"
#include "framework/qvnguard.h"
#include "storage/openworkpush.h"
#include "storage/wexoaddress.h"
#include "storage/wexolocalcopy.h"
#include "wexotesting.h"

namespace {
// A file or folder that may not be written: by its permissions, or for root
// (whom permissions do not stop) by the immutable attribute.
bool MakeReadOnly(const QString &path, bool readOnly) {
  if (::getuid() != 0) {
    const QFileInfo info(path);
    QFile::Permissions p = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (info.isDir())
      p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    if (!readOnly)
      p |= QFile::WriteOwner;
    return QFile::setPermissions(path, p);
  }
  return QProcess::execute("chattr", {readOnly ? "+i" : "-i", path}) == 0;
}

QString OpenError(const QString &location) {
  try {
    std::unique_ptr<TWexoStore> s(TWexoStore::Open(location));
  } catch (const EWexoStoreError &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}
} // namespace

class TestStore : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() {
    Env = std::make_unique<TTestEnvironment>();
    QVNMessages()->Shown.clear();
  }
  void cleanup() {
    Dm.reset();
    Env.reset();
  }

  void migrationRunsTwiceWithoutHarm() {
    TWexoStore *store = Env->Store.get();
    const int clients = store->Scalar("SELECT COUNT(*) FROM clients").toInt();
    QVERIFY(clients >= 2);
    store->Migrate();
    Env->Store.reset();
    std::unique_ptr<TWexoStore> again(TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(again->Scalar("SELECT COUNT(*) FROM clients").toInt(), clients);
    QCOMPARE(again->Scalar("SELECT COUNT(*) FROM schema_version").toInt(), 1);
  }

  void corruptFileIsRefusedAndLeftUnchanged() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString path = Env->Dir.filePath("kaputt.sqlite");
    QByteArray junk(8192, '\0');
    for (int i = 0; i < junk.size(); ++i)
      junk[i] = char((i * 131 + 7) % 251);
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(junk);
    }
    bool refused = false;
    try {
      std::unique_ptr<TWexoStore> s(TWexoStore::Open(path));
    } catch (const EWexoStoreError &e) {
      refused = true;
      QVERIFY(QString::fromUtf8(e.what()).contains(path));
      QVERIFY(QString::fromUtf8(e.what()).contains(QString::fromUtf8("beschädigt")));
    }
    QVERIFY(refused);
    QCOMPARE(FileBytes(path), junk);
  }

  void newerSchemaIsRefusedWithoutWriting() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    Env->Store->Exec("UPDATE schema_version SET version = 99");
    Env->Store.reset();
    const QByteArray before = FileBytes(Env->DatabasePath());
    QVERIFY_THROWS_EXCEPTION(EWexoStoreError, TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(FileBytes(Env->DatabasePath()), before);
  }

  // A read batch belongs to its store: another store's reads go to their database.
  void aReadBatchServesItsOwnStoreOnly() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("zwei SQLite-Dateien");
    std::unique_ptr<TWexoStore> other(TWexoStore::Open(Env->Dir.filePath("andere.sqlite")));
    std::unique_ptr<TWexoStore> writer(TWexoStore::Open(Env->Dir.filePath("andere.sqlite")));
    Env->Store->Read(wpMenu); // its statement prepared before counting
    const TWexoReadBatch batch(Env->Store.get(), wpAll);
    const qsizetype before = other->Read(wpQuickEntries).QuickEntries.size();
    writer->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (99, 'neu', 'WEListe', '')");
    QCOMPARE(other->Read(wpQuickEntries).QuickEntries.size(), before + 1);
    // Within its own store the batch serves one read for all.
    const int sent = Env->Store->Connection()->StatementsSent();
    Env->Store->Read(wpMenu);
    Env->Store->Read(wpQuickEntries | wpOpenWork);
    QCOMPARE(Env->Store->Connection()->StatementsSent(), sent + 1);
  }

  // What a failed statement means decides what the user sees: a deadlock is
  // run again silently, a lock is "gesperrt", a lost server is waited for.
  void failuresAreToldApartByTheirCodes_data() {
    using F = TWexoConnection::TFailure;
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("failure");
    QTest::newRow("Verklemmung") << true << "40P01" << "deadlock detected" << int(F::Conflict);
    QTest::newRow("Serialisierung") << true << "40001" << "could not serialize access" << int(F::Conflict);
    QTest::newRow("Sperre") << true << "55P03" << "lock not available" << int(F::Locked);
    QTest::newRow("Server beendet") << true << "57P01" << "terminating connection" << int(F::Lost);
    QTest::newRow("Verbindung weg") << true << "08006" << "" << int(F::Lost);
    QTest::newRow("nur lesen") << true << "25006" << "read-only transaction" << int(F::ReadOnly);
    QTest::newRow("kein Recht") << true << "42501" << "permission denied" << int(F::ReadOnly);
    QTest::newRow("beschädigt") << true << "XX001" << "invalid page" << int(F::Damaged);
    QTest::newRow("veralteter Plan") << true << "0A000" << "cached plan must not change result type" << int(F::Stale);
    QTest::newRow("anderer Fehler") << true << "42P01" << "relation does not exist" << int(F::Other);
    QTest::newRow("SQLite gesperrt") << false << "5" << "database is locked" << int(F::Locked);
    QTest::newRow("SQLite beschädigt") << false << "11" << "database disk image is malformed" << int(F::Damaged);
    QTest::newRow("SQLite nur lesen") << false << "8" << "attempt to write a readonly database" << int(F::ReadOnly);
  }
  void failuresAreToldApartByTheirCodes() {
    QFETCH(bool, postgres);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(int, failure);
    QCOMPARE(int(TWexoConnection::ClassifyError(postgres, true, code, text)), failure);
  }

  // An entry changed elsewhere in any of its fields is not overwritten by an edit here.
  void aQuickEntryChangedElsewhereInAnyFieldIsKept_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("Name") << "name" << "von B";
    QTest::newRow("Vorgang") << "operation" << "WEListe";
    QTest::newRow("nur die Argumente") << "arguments" << "true";
  }
  void aQuickEntryChangedElsewhereInAnyFieldIsKept() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TContexte entries;
    Dm->LoadSchnellEinstiege(entries, true);
    const TContextSatz loaded = entries.at(0); // "Wareneingang Artikelnummer", WEArtikelBekannt, false
    Env->Store->Exec(QString("UPDATE quick_entries SET %1 = ? WHERE id = ?").arg(column), {value, loaded.Id});
    TContextSatz edited = loaded;
    edited.Name = "von A";
    QCOMPARE(Dm->UpdateSchnellEinstieg(loaded, edited), Twexodm::TSEStand::Geaendert);
    QCOMPARE(Env->Store->Scalar(QString("SELECT %1 FROM quick_entries WHERE id = ?").arg(column), {loaded.Id}).toString(),
             value);
    QCOMPARE(Env->Store->Scalar("SELECT COUNT(*) FROM quick_entries WHERE name = 'von A'").toInt(), 0);
  }

  // The form store writes what changed, once; a read that failed saves nothing
  // (or a failed read before closing would overwrite the user's layout with defaults).
  void theFormStoreWritesWhatChangedOnlyAndOnlyAfterReading() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("zählt Schreibzugriffe mit SQLite-Auslösern");
    Env->Store->ExecDirect("CREATE TABLE form_writes (n TEXT)");
    Env->Store->ExecDirect("CREATE TRIGGER fw_i AFTER INSERT ON form_store BEGIN INSERT INTO form_writes VALUES (NEW.property); END");
    Env->Store->ExecDirect("CREATE TRIGGER fw_u AFTER UPDATE ON form_store BEGIN INSERT INTO form_writes VALUES (NEW.property); END");
    auto writes = [&] { return Env->Store->Scalar("SELECT COUNT(*) FROM form_writes").toInt(); };
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    wexodm = Dm.get();
    {
      TfrmWexoentree form;
      form.show();
      QApplication::processEvents();
      form.spbColCount->SetTag(2);
      form.fsFormStore->Store();
      const int first = writes();
      QVERIFY(first > 0);
      form.fsFormStore->Store(); // nothing changed since: nothing written
      QCOMPARE(writes(), first);
      form.close();
      QCOMPARE(writes(), first);
    }
    {
      // A window that reads what it saved writes no value again that it did not change.
      auto columnWrites = [&] {
        return Env->Store->Scalar("SELECT COUNT(*) FROM form_writes WHERE n = 'spbColCount.Tag'").toInt();
      };
      const int before = columnWrites();
      TfrmWexoentree form;
      form.show();
      QApplication::processEvents();
      form.close();
      QCOMPARE(columnWrites(), before);
    }
    // A read that fails (the database locked while the window is made) is followed by no save.
    Env->Store->Connection()->SetBusyTimeout(50);
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "sperrt-beim-lesen");
    other.setDatabaseName(Env->DatabasePath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
    {
      TfrmWexoentree form;
      lock.exec("ROLLBACK");
      form.show();
      QApplication::processEvents();
      form.spbColCount->SetTag(4);
      form.close();
    }
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("sperrt-beim-lesen");
    QCOMPARE(Env->Store->Scalar("SELECT value FROM form_store WHERE property = 'spbColCount.Tag'").toString(), QString("2"));
    Env->Store->Connection()->SetBusyTimeout(TWexoConnection::BusyTimeoutMs);
    wexodm = nullptr;
  }

  // A version that is no plain number in range is no version of this program.
  void anUnreadableSchemaVersionIsRefusedWithoutWriting_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Text") << "'9x'" << "unlesbare Schemaversion";
    QTest::newRow("leer") << "''" << "unlesbare Schemaversion";
    QTest::newRow("negativ") << "-1" << "unlesbare Schemaversion";
    QTest::newRow("übergroß") << "4294967301" << "unlesbare Schemaversion";
    QTest::newRow("neuer") << QString::number(TWexoStore::SchemaVersion + 1)
                           << QString("Schemaversion %1").arg(TWexoStore::SchemaVersion + 1);
    // "Works from" must be a number from 1 up to the version.
    QTest::newRow("arbeitet ab: Text") << "works_from = 'acht'" << "nicht lesbar, ab welcher Schemaversion";
    QTest::newRow("arbeitet ab: über der Version") << "works_from = version + 1" << "nicht lesbar, ab welcher";
    QTest::newRow("arbeitet ab: fehlt") << "<leer>" << "nicht lesbar, ab welcher";
  }
  void anUnreadableSchemaVersionIsRefusedWithoutWriting() {
    QFETCH(QString, version);
    QFETCH(QString, reason);
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    if (version == "<leer>")
      Env->Store->Exec("DELETE FROM schema_state");
    else if (version.startsWith("works_from"))
      Env->Store->Exec("UPDATE schema_state SET " + version);
    else
      Env->Store->Exec("UPDATE schema_version SET version = " + version);
    Env->Store.reset();
    const QByteArray before = FileBytes(Env->DatabasePath());
    const QString error = OpenError(Env->DatabasePath());
    QVERIFY2(error.contains(reason) && error.contains("nicht verändert"), qPrintable(error));
    QCOMPARE(FileBytes(Env->DatabasePath()), before);
  }

  // A database in WAL mode in a folder that takes no writes is read as it stands.
  void aWalDatabaseInAReadOnlyFolderOpensForReading() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString dir = Env->Dir.filePath("wal-nurlesen");
    QDir().mkpath(dir);
    const QString path = dir + "/wexo.sqlite";
    {
      std::unique_ptr<TWexoStore> made(TWexoStore::Open(path));
      made->ExecDirect("PRAGMA journal_mode = WAL");
      made->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (9, 'Im WAL', 'WEListe', '')");
    }
    QVERIFY(!QFile::exists(path + "-wal")); // the last connection folded the log into the file
    if (!MakeReadOnly(dir, true))
      QSKIP("Schreibschutz lässt sich hier nicht setzen");
    auto unlock = qScopeGuard([&] { MakeReadOnly(dir, false); });
    const QByteArray before = FileBytes(path);
    {
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(path));
      QVERIFY(store->Connection()->ReadOnly());
      QCOMPARE(store->Scalar("SELECT name FROM quick_entries WHERE position = 9").toString(), QString("Im WAL"));
    }
    QCOMPARE(FileBytes(path), before);
  }

  void unknownLocationFormIsRefused() {
    QVERIFY_THROWS_EXCEPTION(EWexoStoreError, TWexoStore::Open("mysql://host/db"));
    QVERIFY_THROWS_EXCEPTION(EWexoStoreError, TWexoStore::Open("postgresql://"));
    // No address is ever shown or logged with its password, whatever its scheme.
    for (const QString &address : {QString("mysql://u:geheim7@h/db"), QString("postgresql://u:geheim7@/"),
                                    QString("ftp://u:geheim7@h:21/x")}) {
      const QString error = OpenError(address);
      QVERIFY2(!error.isEmpty() && !error.contains("geheim7") && error.contains("u@"), qPrintable(error));
    }
  }

  // Every form a user may type is shown without its password, and with its parts intact.
  void addressesAreShownWithoutTheirSecrets_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("gewöhnlich") << "postgresql://kasse:geheim@db1:5433/wexo" << "postgresql://kasse@db1:5433/wexo";
    QTest::newRow("„/“ im Kennwort") << "postgresql://kasse:ge/heim@host/db" << "postgresql://kasse@host/db";
    QTest::newRow("„@“ im Kennwort") << "postgresql://kasse:Ge@heim@host/db" << "postgresql://kasse@host/db";
    QTest::newRow("„?“ im Kennwort") << "postgresql://kasse:ge?heim=1@host/db" << "postgresql://kasse@host/db";
    QTest::newRow("Kennwort als Option") << "postgresql://kasse@host/db?sslmode=require&password=geheim"
                                         << "postgresql://kasse@host/db?sslmode=require";
    QTest::newRow("verschlüsselte Option") << "postgresql://kasse@host/db?pass%77ord=geheim&application_name=x"
                                           << "postgresql://kasse@host/db?application_name=x";
    QTest::newRow("Schlüsselkennwort") << "postgresql://host/db?sslpassword=geheim" << "postgresql://host/db";
    QTest::newRow("ohne Benutzer") << "postgresql://:geheim@host/db" << "postgresql://host/db";
    QTest::newRow("mehrere Rechner") << "postgresql://kasse:geheim@db1:5432,db2:5432/wexo?target_session_attrs=read-write"
                                     << "postgresql://kasse@db1:5432,db2:5432/wexo?target_session_attrs=read-write";
    QTest::newRow("Schlüssel=Wert") << "host=db1 password=geheim dbname=wexo" << "host=db1 dbname=wexo";
    QTest::newRow("Schlüssel=Wert in Anführung") << "host=db1 password='ge heim' user=k" << "host=db1 user=k";
  }
  void addressesAreShownWithoutTheirSecrets() {
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(WexoRedactLocation(address), shown);
  }

  // Read without a server: a raw "@" or "/" in a password is refused before
  // libpq could quote it, percent-encoded it is the password; this program's
  // own option and the workstation's name never stop a start.
  void addressesAreReadWithoutAServer_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pooling");
    QTest::newRow("„@“ im Kennwort") << "postgresql://kasse:Pa@ss-Wort7@127.0.0.1/w" << "„%40“" << "" << "";
    QTest::newRow("„/“ im Kennwort") << "postgresql://kasse:Ge/he@im:1@127.0.0.1/w" << "„%2F“" << "" << "";
    QTest::newRow("kodiert") << "postgresql://kasse:Ge%40h%2Fim@127.0.0.1/w?pooling=transaction" << "" << "Ge@h/im"
                             << "transaction";
    QTest::newRow("Schlüssel=Wert") << "host=db1 password=a@b/c dbname=w pooling=session" << "" << "a@b/c" << "session";
    QTest::newRow("falsches pooling") << "postgresql://db1/w?pooling=immer" << "„pooling“" << "" << "";
  }
  void addressesAreReadWithoutAServer() {
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    QFETCH(QString, password);
    QFETCH(QString, pooling);
    try {
      const TWexoAddress read = TWexoAddress::Parse(address);
      QVERIFY2(refusal.isEmpty(), "nicht abgelehnt");
      QCOMPARE(read.Password, password);
      QCOMPARE(read.Pooling, pooling);
      QVERIFY(!read.Options.contains("pooling"));
    } catch (const EWexoStoreError &e) {
      const QString said = QString::fromUtf8(e.what());
      QVERIFY2(!refusal.isEmpty() && said.contains(refusal), qPrintable(said));
      QVERIFY2(!said.contains("ss-Wort") && !said.contains("he@im"), qPrintable(said));
    }
    // The workstation's name is made to fit: printable ASCII, no ";", 63 bytes.
    const QString name = TWexoAddress::ApplicationName(QString::fromUtf8("Kasse;1 'Süd' ") + QString(80, 'x'));
    QCOMPARE(name.left(19), QString("wexo Kasse?1 ?S?d? "));
    QCOMPARE(name.size(), 63);
    TWexoAddress withName;
    withName.Options.insert("application_name", name);
    QVERIFY(!withName.DriverOptions().isEmpty());
  }

  // A failed connection is said in German with what to check, libpq's sentence after it.
  void connectionFailuresAreSaidInGerman_data() {
    QTest::addColumn<QString>("libpq");
    QTest::addColumn<int>("reach");
    QTest::addColumn<QString>("german");
    using R = TWexoConnection::TReach;
    QTest::newRow("abgewiesen") << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused Is the "
                                   "server running on that host" << int(R::Unreachable) << "nimmt an dieser Adresse";
    QTest::newRow("Name") << "could not translate host name \"kasse\" to address" << int(R::Unreachable) << "Rechnername";
    QTest::newRow("zu viele") << "FATAL: sorry, too many clients already" << int(R::Busy) << "Verbindungsgrenze";
    QTest::newRow("Passwort") << "FATAL: password authentication failed for user \"k\"" << int(R::Final) << "Passwort";
    QTest::newRow("unbekannt") << "something else" << int(R::Final) << "";
  }
  void connectionFailuresAreSaidInGerman() {
    QFETCH(QString, libpq);
    QFETCH(int, reach);
    QFETCH(QString, german);
    QCOMPARE(int(TWexoConnection::ReachOf(libpq)), reach);
    const QString said = TWexoConnection::ConnectReason(libpq);
    QVERIFY(said.endsWith(libpq));
    QCOMPARE(said.startsWith(libpq), german.isEmpty());
    QVERIFY2(said.contains(german), qPrintable(said));
  }

  // The local copy comes back as written; one that is damaged, of another
  // release or of another address is not taken.
  void theLocalCopyIsTakenOnlyWhenWhole_data() {
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<bool>("taken");
    QTest::newRow("wie geschrieben") << "" << true;
    QTest::newRow("abgeschnitten") << "cut" << false;
    QTest::newRow("anderes Ende") << "append" << false;
    QTest::newRow("andere Adresse") << "address" << false;
  }
  void theLocalCopyIsTakenOnlyWhenWhole() {
    QFETCH(QString, spoil);
    QFETCH(bool, taken);
    TWexoSnapshot copy = Env->Store->Read(wpAll);
    QVERIFY(!copy.Clients.isEmpty() && !copy.QuickEntries.isEmpty());
    const QString path = Env->Dir.filePath("kopie.dat");
    QVERIFY(WexoLocalCopy::Write(path, "db", "KASSE", copy));
    QFile file(path);
    if (spoil == "cut")
      QVERIFY(file.resize(file.size() / 2));
    if (spoil == "append" && file.open(QIODevice::Append))
      file.write("x");
    file.close();
    const std::optional<TWexoSnapshot> read = WexoLocalCopy::Read(path, spoil == "address" ? "db2" : "db", "KASSE");
    QCOMPARE(read.has_value(), taken);
    if (taken) {
      QCOMPARE(read->Clients, copy.Clients);
      QCOMPARE(read->QuickEntries.size(), copy.QuickEntries.size());
      QCOMPARE(read->QuickEntries.last().Arguments, copy.QuickEntries.last().Arguments);
      QCOMPARE(read->OpenWork.Count("INVO"), copy.OpenWork.Count("INVO"));
      QCOMPARE(read->Parameters, copy.Parameters);
    }
  }

  void aDatabaseOfAnotherProgramIsRefusedAndLeftUnchanged() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString path = Env->Dir.filePath("fremd.sqlite");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fremd");
      db.setDatabaseName(path);
      QVERIFY(db.open());
      QVERIFY(QSqlQuery(db).exec("CREATE TABLE kunden (nr INTEGER PRIMARY KEY, name TEXT)"));
      QVERIFY(QSqlQuery(db).exec("INSERT INTO kunden VALUES (1, 'Meier')"));
      db.close();
    }
    QSqlDatabase::removeDatabase("fremd");
    const QByteArray before = FileBytes(path);
    const QString error = OpenError(path);
    QVERIFY2(error.contains("gehört nicht zu diesem Programm") && error.contains(path), qPrintable(error));
    QCOMPARE(FileBytes(path), before);
    // An empty file and a new path are still taken and made a database of this program.
    const QString empty = Env->Dir.filePath("leer.sqlite");
    QFile(empty).open(QIODevice::WriteOnly);
    QCOMPARE(OpenError(empty), QString());
    QCOMPARE(OpenError(Env->Dir.filePath("unterordner/neu.sqlite")), QString());
  }

  void aReadOnlyDatabaseOpensForReadingAndSavesNothing_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("Datei schreibgeschützt") << false;
    QTest::newRow("Ordner schreibgeschützt") << true;
  }

  void aReadOnlyDatabaseOpensForReadingAndSavesNothing() {
    QFETCH(bool, folder);
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString dir = Env->Dir.filePath(folder ? "nurlesen-ordner" : "nurlesen-datei");
    QDir().mkpath(dir);
    const QString path = dir + "/wexo.sqlite";
    { std::unique_ptr<TWexoStore> made(TWexoStore::Open(path)); }
    const QString locked = folder ? dir : path;
    if (!MakeReadOnly(locked, true))
      QSKIP("Schreibschutz lässt sich hier nicht setzen");
    auto unlock = qScopeGuard([&] { MakeReadOnly(locked, false); });
    const QByteArray before = FileBytes(path);
    {
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(path));
      QVERIFY(store->Connection()->ReadOnly());
      QVERIFY(!store->Connection()->Writable());
      Twexodm dm(store.get());
      wexodm = &dm;
      {
        // Counts and launching work; the dialog goes unrecorded; nothing is saved at close.
        TfrmWexoentree form;
        form.show();
        QApplication::processEvents();
        QVERIFY(!RowTexts(form.vstAufgaben).isEmpty());
        form.acWEListeExecute();
        QVERIFY(form.isVisible());
        form.spbColCount->SetTag(2);
        form.close();
      }
      wexodm = nullptr;
      QCOMPARE(QVNMessages()->Shown.filter("schreibgeschützt").size(), 1); // told once
      QVERIFY_THROWS_EXCEPTION(EWexoReadOnly, store->Exec("DELETE FROM quick_entries"));
    }
    QCOMPARE(FileBytes(path), before);
    // A database that would first have to be made or migrated is refused.
    const QString fresh = OpenError(folder ? dir + "/neu.sqlite" : path);
    if (folder)
      QVERIFY2(fresh.contains("schreibgeschützt"), qPrintable(fresh));
  }

  void aPartlyDamagedDatabaseIsToldAndNotWrittenTo_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("Seite in der Mitte") << "";
    // The index the start reads the stored window settings through: the start's own read meets it too.
    QTest::newRow("Index der Fenstereinstellungen") << "sqlite_autoindex_form_store_1";
  }
  void aPartlyDamagedDatabaseIsToldAndNotWrittenTo() {
    QFETCH(QString, page);
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString path = Env->Dir.filePath("teilweise.sqlite");
    int damagedPage = 31;
    {
      std::unique_ptr<TWexoStore> made(TWexoStore::Open(path));
      if (!page.isEmpty()) {
        made->Exec("INSERT INTO form_store (form_id, index_name, property, value) VALUES ('DEU.WEXO.WEXOENTR', "
                   "'TEST-PC', 'spbColCount.Tag', '2')");
        damagedPage = made->Scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {page}).toInt();
        QVERIFY(damagedPage > 1);
      }
    }
    // One page overwritten, as a failing disk or a stray write leaves it.
    QByteArray bytes = FileBytes(path);
    QVERIFY(bytes.size() > damagedPage * 4096);
    for (int i = 0; i < 4096; ++i)
      bytes[(damagedPage - 1) * 4096 + i] = char((i * 7919 + 13) % 251);
    QFile::remove(qEnvironmentVariable("WEXO_ERROR_LOG"));
    QVNMessages()->Shown.clear();
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    {
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(path));
      Twexodm dm(store.get());
      wexodm = &dm;
      {
        TfrmWexoentree form;
        form.show();
        QTRY_VERIFY(store->Connection()->Damaged());
        QApplication::processEvents();
        form.LoadAufgaben();
        QVERIFY(form.lblAufgabenHinweis->isVisible());
        QVERIFY(form.lblAufgabenHinweis->Caption().contains("nicht verfügbar"));
        QVERIFY(form.vstAufgaben->Ghosted());
        form.acWEListeExecute();
        // Actions meeting the damage after the check told it say no more.
        QVNGuard("TfrmWexoentree.acSchnelleinNeuAnlageExecute", [&] {
          store->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (1, 'x', 'WEListe', '')");
        });
        QVNGuard("TfrmWexoentree.actSchnelleinLoeschenExecute", [&] { store->Exec("DELETE FROM quick_entries"); });
        QVNGuard("TfrmWexoentree.acSchnelleinNeuAnlageExecute", [&] {
          store->Exec("WITH x AS (SELECT 1) UPDATE quick_entries SET name = 'y'");
        });
        if (!page.isEmpty())
          QVNGuard("TfrmWexoentree.FormShow", [&] {
            store->Exec("SELECT value FROM form_store WHERE form_id = 'x' AND index_name = 'y' AND property = 'z'");
          });
        form.spbColCount->SetTag(3);
        form.close();
      }
      wexodm = nullptr;
    }
    QCOMPARE(FileBytes(path), bytes);
    // Told once, however many actions met it, and written to the error log.
    const QString said = QVNMessages()->Shown.join('\n');
    QCOMPARE(said.count("beschädigt"), 1);
    QVERIFY(said.contains(path));
    QFile log(qEnvironmentVariable("WEXO_ERROR_LOG"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains("beschädigt"));
  }

  void aLockIsCalledALockNeverDamage() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    const QString path = Env->DatabasePath();
    Env->Store.reset();
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "sperrt");
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
    const QString error = OpenError(path);
    lock.exec("ROLLBACK");
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("sperrt");
    QVERIFY2(error.contains("gesperrt") && !error.contains("beschädigt"), qPrintable(error));
  }

  void operationsAreJournaledAndFaultsRaise() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    Dm->WEArtikelBekannt(false);
    Dm->SB_LoH_Bekannt(false, true);
    Dm->StammSuchen(kacDisposition);
    Env->Store->Exec("INSERT INTO operation_faults (operation, message) VALUES ('Exportfehler', 'Exportserver weg')");
    bool raised = false;
    try {
      Dm->Exportfehler(ekExport);
    } catch (const std::runtime_error &e) {
      raised = QString::fromUtf8(e.what()) == "Exportserver weg";
    }
    QVERIFY(raised);
    TWexoRows q = Env->Store->Exec("SELECT operation, arguments, terminal_id FROM operation_journal ORDER BY id");
    QStringList journal;
    while (q.next()) {
      journal << q.value(0).toString() + "(" + q.value(1).toString() + ")";
      QCOMPARE(q.value(2).toString(), QString("TEST-PC"));
    }
    QCOMPARE(journal, QStringList({"WEArtikelBekannt(false)", "SB_LoH_Bekannt(false,true)", "StammSuchen(2)",
                                   "Exportfehler(1)"}));
  }

  void countsComeFromTheStore() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TWexoStore *s = Env->Store.get();
    s->Exec("DELETE FROM pending_work");
    const QString past = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
    const QString future = QDateTime::currentDateTime().addDays(3).toString(Qt::ISODate);
    s->Exec("INSERT INTO pending_work (kind, due_at) VALUES ('WDVO', ?), ('WDVO', ?), ('WDVO', ?)", {past, past, future});
    s->Exec("INSERT INTO pending_work (kind, subkind) VALUES ('WAVE', 2), ('WAVE', 3), ('WAVE', 3), ('EXFE', 2)");
    s->Exec("INSERT INTO pending_work (kind, client_id) VALUES ('UNVO', 1), ('UNVO', 2)");
    s->Exec("INSERT INTO pending_work (kind, done, due_at) VALUES ('WDVO', 1, ?)", {past});
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), 2);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Warenverteilung_ByTyp(wvtOffen), 1);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Warenverteilung_ByTyp(wvtErfolgt), 2);
    int e = -1, m = -1;
    Dm->GetEXFEMani()->GetFehlerCounts(e, m);
    QCOMPARE(e, 0);
    QCOMPARE(m, 1);
    QCOMPARE(Dm->GetUnvollmani()->AnzahlBelege(TIntPair{2, 0}), 1);
    // The counters follow every change of the work rows.
    s->Exec("UPDATE pending_work SET done = 1 WHERE kind = 'WAVE' AND subkind = 3 AND id = (SELECT MIN(id) FROM "
            "pending_work WHERE kind = 'WAVE' AND subkind = 3)");
    s->Exec("UPDATE pending_work SET done = 0 WHERE kind = 'WDVO' AND done = 1");
    s->Exec("DELETE FROM pending_work WHERE kind = 'EXFE'");
    s->Exec("UPDATE pending_work SET subkind = 2 WHERE kind = 'UNVO' AND client_id = 2");
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Warenverteilung_ByTyp(wvtErfolgt), 1);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), 3);
    Dm->GetEXFEMani()->GetFehlerCounts(e, m);
    QCOMPARE(m, 0);
    QCOMPARE(Dm->GetUnvollmani()->AnzahlBelege(TIntPair{2, 0}), 0);
    const int open = s->Scalar("SELECT COUNT(*) FROM pending_work WHERE done = 0").toInt();
    QCOMPARE(s->Scalar("SELECT SUM(open_count) FROM pending_counts").toInt(), open);
    QCOMPARE(s->Scalar("SELECT SUM(open_count) FROM pending_totals").toInt(), open);
  }

  void resubmissionsDueLaterTodayAreNotCountedYet() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TWexoStore *s = Env->Store.get();
    s->Exec("DELETE FROM pending_work");
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0));
    s->Exec("INSERT INTO pending_work (kind, due_at) VALUES ('WDVO', ?), ('WDVO', ?), ('WDVO', ?), ('WDVO', ''), "
            "('WDVO', ?), ('WDVO', ?)",
            {noon.addSecs(-3600).toString(Qt::ISODate), noon.addSecs(3600).toString(Qt::ISODate),
             noon.addDays(-40).toString(Qt::ISODate), noon.date().toString(Qt::ISODate),
             noon.addDays(3).toString(Qt::ISODate)});
    // Earlier today, 40 days ago, no date, today without a time – not an hour later, not in three days.
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(noon, 1), 4);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(noon.addSecs(3600), 1), 5);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(noon.addDays(1), 1), 5);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(noon.addDays(3), 1), 6);
  }

  void anOlderDatabaseIsMigratedWithItsCounts() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    TWexoStore *s = Env->Store.get();
    s->ExecDirect("DROP TABLE pending_counts");
    s->ExecDirect("DROP TRIGGER pending_work_ai");
    s->ExecDirect("DROP TRIGGER pending_work_ad");
    s->ExecDirect("DROP TRIGGER pending_work_au");
    s->Exec("UPDATE schema_version SET version = 1");
    const int open = s->Scalar("SELECT COUNT(*) FROM pending_work WHERE done = 0").toInt();
    Env->Store.reset();
    Env->Store.reset(TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(Env->Store->SchemaState().Version, TWexoStore::SchemaVersion);
    QCOMPARE(Env->Store->Scalar("SELECT SUM(open_count) FROM pending_counts").toInt(), open);
    QCOMPARE(Env->Store->Scalar("SELECT SUM(open_count) FROM pending_totals").toInt(), open);
  }

  // Pushed totals against what is known: invoices of client 1, branch 0 are 5
  // at version 10. A total is taken only when newer; one that cannot be this
  // program's changes nothing and asks for a read.
  void pushedTotalsAreTakenOnlyWhenNewerAndPlausible_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("verdict"); // 0 taken, 1 read, 2 suspect
    QTest::addColumn<int>("invoices");
    QTest::addColumn<int>("keys");
    QTest::addColumn<qint64>("highest");
    const auto row = [](const char *name, const QString &payload, int verdict, int invoices, int keys, qint64 highest) {
      QTest::newRow(name) << payload << verdict << invoices << keys << highest;
    };
    const qint64 far = 10 + WexoOpenWorkPush::VersionSlack;
    const int most = WexoOpenWorkPush::MaxPlausibleCount;
    row("neuer", "wexo2|1|0|-|INVO/0/6/11", 0, 6, 1, 11);
    row("älter", "wexo2|1|0|-|INVO/0/6/9", 0, 5, 1, 10);
    row("gleich alt", "wexo2|1|0|-|INVO/0/6/10", 0, 5, 1, 10);
    row("zwei Arten", "wexo2|1|0|-|INVO/0/6/11 SCAN/0/2/12", 0, 6, 2, 12);
    row("andere Filiale", "wexo2|1|1|-|INVO/0/7/11", 0, 5, 2, 11);
    row("Mandant 0, Filiale 0", "wexo2|0|0|-|INVO/0/3/11", 0, 5, 2, 11);
    row("leer", "wexo2|1|0|-|", 0, 5, 1, 10);
    row("Höchststand", QString("wexo2|1|0|-|INVO/0/%1/11").arg(most), 0, most, 1, 11);
    row("weit voraus, gerade noch", QString("wexo2|1|0|-|INVO/0/6/%1").arg(far), 0, 6, 1, far);
    row("Wiedervorlagen", "wexo2|1|0|W|", 1, 5, 1, 10);
    row("zu lang", "wexo2|1|0|*|", 1, 5, 1, 10);
    row("alte Fassung", "wexo1|1|0|-|INVO/0/6", 2, 5, 1, 10);
    row("negativ", "wexo2|1|0|-|INVO/0/-1/11", 2, 5, 1, 10);
    row("unmöglich viele", QString("wexo2|1|0|-|INVO/0/%1/11").arg(most + 1), 2, 5, 1, 10);
    row("weit voraus", QString("wexo2|1|0|-|INVO/0/6/%1").arg(far + 1), 2, 5, 1, 10);
    row("Version 0", "wexo2|1|0|-|INVO/0/6/0", 2, 5, 1, 10);
    row("unbekannte Art", "wexo2|1|0|-|XXXX/0/6/11", 2, 5, 1, 10);
    row("eine gute, eine falsche", "wexo2|1|0|-|INVO/0/6/11 INVO/0", 2, 5, 1, 10);
    row("Kennzeichen", "wexo2|1|0|?|", 2, 5, 1, 10);
    row("Mandant", "wexo2|x|0|-|INVO/0/6/11", 2, 5, 1, 10);
    row("Felder", "wexo2|1|0|-|INVO/0/6/11|mehr", 2, 5, 1, 10);
  }
  void pushedTotalsAreTakenOnlyWhenNewerAndPlausible() {
    QFETCH(QString, payload);
    QFETCH(int, verdict);
    QFETCH(int, invoices);
    QFETCH(int, keys);
    QFETCH(qint64, highest);
    TWexoOpenWork work;
    work.Totals.append({TWexoOpenWork::Key{"INVO", 0, 1, 0}, 5, 10});
    qint64 known = WexoOpenWorkPush::HighestVersion(work);
    QCOMPARE(known, qint64(10));
    QCOMPARE(int(WexoOpenWorkPush::Apply(work, payload, known)), verdict);
    QCOMPARE(work.Count("INVO", 0, 1, {0}), invoices);
    QCOMPARE(int(work.Totals.size()), keys);
    QCOMPARE(known, highest);
  }

  void aSchema2DatabaseGainsItsTotals() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    TWexoStore *s = Env->Store.get();
    s->ExecDirect("DROP TABLE pending_totals");
    for (const char *trigger : {"pending_totals_ai", "pending_totals_ad", "pending_totals_au"})
      s->ExecDirect(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    s->Exec("UPDATE schema_version SET version = 2");
    s->Exec("INSERT INTO pending_work (kind, due_at) VALUES ('WDVO', '2001-01-01T08:00:00')");
    const int open = s->Scalar("SELECT COUNT(*) FROM pending_work WHERE done = 0").toInt();
    Env->Store.reset();
    Env->Store.reset(TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(Env->Store->Scalar("SELECT SUM(open_count) FROM pending_totals").toInt(), open);
    Env->Store->Exec("DELETE FROM pending_work WHERE due_at = '2001-01-01T08:00:00'");
    QCOMPARE(Env->Store->Scalar("SELECT SUM(open_count) FROM pending_totals").toInt(), open - 1);
  }

  void dueTimesWrittenWithABlankAreMigratedAndCompared() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    // A database of schema 3, whose rows a back-office job wrote the way SQL writes timestamps.
    TWexoStore *s = Env->Store.get();
    s->ExecDirect("DROP TRIGGER pending_work_due_ai");
    s->ExecDirect("DROP TRIGGER pending_work_due_au");
    const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    s->Exec("INSERT INTO pending_work (kind, due_at, title) VALUES ('WDVO', ?, 'spaeter'), ('WDVO', ?, 'frueher')",
            {later.toString("yyyy-MM-dd HH:mm:ss"), earlier.toString("yyyy-MM-dd HH:mm:ss")});
    s->Exec("UPDATE schema_version SET version = 3");
    Env->Store.reset();
    Env->Store.reset(TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(Env->Store->Scalar("SELECT due_at FROM pending_work WHERE title = 'spaeter'").toString(),
             later.toString("yyyy-MM-ddTHH:mm:ss"));
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    const int due = Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1);
    Env->Store->Exec("UPDATE pending_work SET done = 1 WHERE title = 'frueher'");
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), due - 1);
    Env->Store->Exec("UPDATE pending_work SET done = 1 WHERE title = 'spaeter'");
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), due - 1);
  }

  void aProcessKilledWhileSavingLosesNothing() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    TWexoStore *s = Env->Store.get();
    s->Exec("INSERT INTO form_store (form_id, index_name, property, value) VALUES ('F', 'PC', 'spbColCount.Tag', '2')");
    const int entries = s->Scalar("SELECT COUNT(*) FROM quick_entries").toInt();
    const pid_t child = fork();
    if (child == 0) {
      // The child saves in one transaction and is killed before it commits.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "kind");
      db.setDatabaseName(Env->DatabasePath());
      db.open();
      QSqlQuery q(db);
      q.exec("BEGIN");
      q.exec("UPDATE form_store SET value = '4' WHERE form_id = 'F'");
      q.exec("DELETE FROM quick_entries");
      q.exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (0, 'halb', 'WEListe', '')");
      raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    Env->Store.reset();
    Env->Store.reset(TWexoStore::Open(Env->DatabasePath()));
    QCOMPARE(Env->Store->Scalar("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(Env->Store->Scalar("SELECT value FROM form_store WHERE form_id = 'F'").toString(), QString("2"));
    QCOMPARE(Env->Store->Scalar("SELECT COUNT(*) FROM quick_entries").toInt(), entries);
  }

  void aLockedDatabaseIsReportedClearly() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "sperre");
    other.setDatabaseName(Env->DatabasePath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
    Env->Store->Connection()->SetBusyTimeout(200);
    bool reported = false;
    try {
      Env->Store->Transaction([&] { Env->Store->Exec("INSERT INTO operation_faults VALUES ('x', 'y')"); });
    } catch (const EWexoStoreError &e) {
      reported = QString::fromUtf8(e.what()).contains("gesperrt");
    }
    lock.exec("ROLLBACK");
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("sperre");
    QVERIFY(reported);
  }

  void theResubmissionOverviewMarksWorkDone() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    const int before = Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1);
    QVERIFY(before >= 2);
    qunsetenv("WEXO_DIALOGS");
    int listed = -1;
    QTimer::singleShot(0, [&] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      auto *list = dialog->findChild<QTreeWidget *>();
      listed = list->topLevelItemCount();
      list->topLevelItem(0)->setSelected(true);
      list->topLevelItem(1)->setSelected(true);
      for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QString("&Erledigt"))
          b->click();
      QMetaObject::invokeMethod(dialog, "reject");
    });
    Dm->WiedervorlagenUebersicht();
    qputenv("WEXO_DIALOGS", "auto");
    QVERIFY(listed >= before);
    QCOMPARE(Dm->GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), before - 2);
  }

  // A refused dialog runs by no route: its menu entry and key, a quick entry
  // opening it (by its run button, from the search), a task row, a direct
  // start. Lifting the refusal takes effect at the next refresh, as a new one does.
  void aRefusedDialogRunsByNoRoute() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    wexodm = Dm.get();
    {
      TfrmWexoentree form;
      form.show();
      QApplication::processEvents();
      int tag = 0, order = 0;
      for (int i = 0; i < form.btnsMoreWE->Items()->Count(); ++i)
        if (form.btnsMoreWE->Items()->Items(i)->Button()->Action() == form.acWEArtNrBekannt)
          tag = form.btnsMoreWE->Items()->Items(i)->Tag;
      for (int i = 0; i < form.btnsMoreDI->Items()->Count(); ++i)
        if (form.btnsMoreDI->Items()->Items(i)->Button()->Action() == form.acDI_Bestellungen)
          order = form.btnsMoreDI->Items()->Items(i)->Tag;
      QVERIFY(tag > 0 && order > 0);
      Env->Store->Exec("INSERT INTO menu_permissions (terminal_id, tag) VALUES ('*', ?), ('TEST-PC', ?)", {tag, order});
      TfrmWexoentreeTestAccess::RefreshData(&form);
      auto journal = [&](const QString &operation) {
        return Env->Store->Scalar("SELECT COUNT(*) FROM operation_journal WHERE operation = ?", {operation}).toInt();
      };
      QVERIFY(!form.acWEArtNrBekannt->isEnabled());
      // The quick entry "Wareneingang Artikelnummer" opens the refused dialog: greyed, marked, not in the search.
      QVERIFY(RowTexts(form.vtSchnellEinstiegView).join('|').contains("Wareneingang Artikelnummer (gesperrt)"));
      for (const TQVNSuchEintrag &e : form.SearchEntries())
        QVERIFY2(!e.Text.contains("Wareneingang Artikelnummer"), qPrintable(e.Text));
      const int row = int(RowTexts(form.vtSchnellEinstiegView).indexOf(
          QRegularExpression("Wareneingang Artikelnummer \\(gesperrt\\).*")));
      QVERIFY(row >= 0);
      form.vtSchnellEinstiegView->SetFocusedCell(row, 0);
      QVNMessages()->Shown.clear();
      form.acSchnelleinAusfuehrenExecute(form.spbSERun);
      QCOMPARE(journal("SchnellEinstiegExecute"), 0);
      QCOMPARE(journal("WEArtikelBekannt"), 0);
      QVERIFY(QVNMessages()->Shown.join('\n').contains("gesperrt"));
      // Other forms of a refused dialog: a quick entry with other arguments, a task row, a direct start.
      QVERIFY(Dm->IsOperationRefused("WEArtikelBekannt", "false"));
      QVERIFY(!Dm->IsOperationRefused("WEArtikelBekannt", "true")); // Sammelartikel is an entry of its own
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, Dm->ORDERUebersicht());
      QCOMPARE(journal("ORDERUebersicht"), 0);
      // Lifted: back at the next refresh, entry, key and quick entry.
      Env->Store->Exec("DELETE FROM menu_permissions");
      TfrmWexoentreeTestAccess::RefreshData(&form);
      QVERIFY(form.acWEArtNrBekannt->isEnabled());
      for (int i = 0; i < form.btnsMoreWE->Items()->Count(); ++i)
        if (form.btnsMoreWE->Items()->Items(i)->Tag == tag)
          QVERIFY(form.btnsMoreWE->Items()->Items(i)->Visible());
      QVERIFY(!RowTexts(form.vtSchnellEinstiegView).join('|').contains("gesperrt"));
      form.vtSchnellEinstiegView->SetFocusedCell(
          int(RowTexts(form.vtSchnellEinstiegView).indexOf(QRegularExpression("Wareneingang Artikelnummer.*"))), 0);
      form.acSchnelleinAusfuehrenExecute(form.spbSERun);
      QCOMPARE(journal("WEArtikelBekannt"), 1);
    }
    wexodm = nullptr;
  }

  void menuInfosArePerWorkstationAndPermissionsFromTheirTable() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TWexoEntreeMenueInfos infos = {{"Liste", "Wareneingang", 105, false}, {"Sammel", "Wareneingang", 111, true},
                                   {"Doppelt", "Wareneingang", 105, true}};
    Dm->SaveEntreeMenueInfos(infos);
    TWexoEntreeMenueInfos loaded;
    Dm->LoadEntreeMenueInfos(loaded);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.at(0).Tag, 105);
    QVERIFY(!loaded.at(0).Visible);
    qputenv("WEXO_TERMINAL_ID", "ANDERER-PC");
    Dm->LoadEntreeMenueInfos(loaded);
    QVERIFY(loaded.isEmpty());
    Env->Store->Exec("INSERT INTO menu_permissions (terminal_id, tag) VALUES ('*', 400), ('TEST-PC', 405)");
    Dm->LoadEntreeMenueInfos(loaded); // reads the permissions anew
    TWexoEntreeMenueInfo info{"", "", 405, true};
    QVERIFY(Dm->GetwexooptvisiDlg()->IsMenuePunktErlaubt(info));
    info.Tag = 400;
    QVERIFY(!Dm->GetwexooptvisiDlg()->IsMenuePunktErlaubt(info));
    qputenv("WEXO_TERMINAL_ID", "TEST-PC");
    Dm->LoadEntreeMenueInfos(loaded);
    info.Tag = 405;
    QVERIFY(!Dm->GetwexooptvisiDlg()->IsMenuePunktErlaubt(info));
  }

  void directStartModesComeFromTheCommandLine() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    Dm->ReadCommandLine({"wexo", "--rechnung", "--schnellsuche"});
    QCOMPARE(int(Dm->DirektBearbeitenCode), 12);
    QVERIFY(Dm->SchnellSucheAnfordern);
    Dm->RechnungBearbeitenDirekt();
    QCOMPARE(int(Dm->DirektBearbeitenCode), 0); // cleared once run
  }

  void quickEntriesCopyDeleteAndRun() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TContexte entries;
    Dm->LoadSchnellEinstiege(entries, true);
    QVERIFY(entries.size() >= 2);
    const int before = int(entries.size());
    Dm->SchnellEinstiegKopieren(entries.first());
    Dm->LoadSchnellEinstiege(entries, true);
    QCOMPARE(entries.size(), before + 1);
    QCOMPARE(entries.last().Name, entries.first().Name + " (Kopie)");
    Dm->DeleteSchnellEintieg(entries.last());
    Dm->LoadSchnellEinstiege(entries, true);
    QCOMPARE(entries.size(), before);
    Dm->SchnellEinstiegExecute(entries.first()); // opens the target's dialog
    QCOMPARE(Env->Store->Scalar("SELECT operation FROM operation_journal ORDER BY id DESC LIMIT 1").toString(),
             entries.first().Operation);
    TContextSatz unknown{0, "X", "rm -rf", ""};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Dm->RunByName(unknown.Operation, unknown.Arguments));
  }

  void importRefusesEveryBadFile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kein JSON") << QByteArray("{nicht json") << "kein gültiges JSON";
    QTest::newRow("Liste statt Objekt") << QByteArray("[]") << "kein gültiges JSON";
    QTest::newRow("fremdes Format") << QByteArray(R"({"format":"x","version":1,"entries":[]})") << "Formatangabe";
    QTest::newRow("neue Version") << QByteArray(R"({"format":"wexo-schnelleinstiege","version":2,"entries":[]})")
                                  << "Version";
    QTest::newRow("keine Einträge") << QByteArray(R"({"format":"wexo-schnelleinstiege","version":1})") << "keine Liste";
    QTest::newRow("leere Liste") << QByteArray(R"({"format":"wexo-schnelleinstiege","version":1,"entries":[]})")
                                 << "keinen Schnelleinstieg";
    QTest::newRow("Zahl als Name")
        << QByteArray(R"({"format":"wexo-schnelleinstiege","version":1,"entries":[{"name":3,"operation":"WEListe","arguments":""}]})")
        << "müssen Texte sein";
    QTest::newRow("unbekanntes Ziel")
        << QByteArray(R"({"format":"wexo-schnelleinstiege","version":1,"entries":[{"name":"a","operation":"WEListe","arguments":""},{"name":"b","operation":"FormatC","arguments":""}]})")
        << "Eintrag 2: das Ziel";
    QTest::newRow("falsche Argumente")
        << QByteArray(R"({"format":"wexo-schnelleinstiege","version":1,"entries":[{"name":"a","operation":"WEArtikelBekannt","arguments":"vielleicht"}]})")
        << "unbekannt";
    QTest::newRow("zu groß") << QByteArray(kSchnellEinstiegDateiMaxBytes + 1, ' ') << "zu groß";
  }

  void importRefusesEveryBadFile() {
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    TContexte entries{{1, "alt", "WEListe", ""}};
    QString error;
    QVERIFY(!ParseSchnellEinstiegDatei(data, entries, error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(entries.isEmpty());
  }

  void importTakesAGoodFileWholeAndABadOneNotAtAll() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    const int before = Env->Store->Scalar("SELECT COUNT(*) FROM quick_entries").toInt();
    const QString good = Env->Dir.filePath("gut.json"), bad = Env->Dir.filePath("schlecht.json");
    QString error;
    QVERIFY(WriteSchnellEinstiegDatei(good, {{0, "A", "WEListe", ""}, {0, "B", "StammSuchen", "3"}}, error));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"format":"wexo-schnelleinstiege","version":1,"entries":[{"name":"A","operation":"WEListe","arguments":""},{"name":"B","operation":"Unbekannt","arguments":""}]})");
    f.close();
    QVERIFY(!Dm->ImportSchnellEinstiegDatei(bad, error));
    QVERIFY(error.contains("Eintrag 2"));
    QCOMPARE(Env->Store->Scalar("SELECT COUNT(*) FROM quick_entries").toInt(), before);
    QVERIFY(!Dm->ImportSchnellEinstiegDatei(Env->Dir.filePath("fehlt.json"), error));
    QVERIFY(Dm->ImportSchnellEinstiegDatei(good, error));
    QCOMPARE(Env->Store->Scalar("SELECT COUNT(*) FROM quick_entries").toInt(), before + 2);
  }

  void exportAndImportRoundTrip() {
    const TContexte entries = {{0, "Wareneingang K", "WEArtikelBekannt", "false"},
                               {0, "Vorlagen Lieferant", "SB_LoH_Bekannt", "true,false"}};
    const QString path = Env->Dir.filePath("export.json");
    QString error;
    QVERIFY(WriteSchnellEinstiegDatei(path, entries, error));
    QVERIFY(!QFile::exists(path + ".tmp"));
    TContexte read;
    QVERIFY2(ReadSchnellEinstiegDatei(path, read, error), qPrintable(error));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).Name, QString("Vorlagen Lieferant"));
    QCOMPARE(read.at(1).Arguments, QString("true,false"));
    // An export into a folder that does not exist fails and leaves nothing behind.
    QVERIFY(!WriteSchnellEinstiegDatei(Env->Dir.filePath("fehlt/export.json"), entries, error));
    QVERIFY(!error.isEmpty());
  }

  void quickEntryFilesStayWithinTheirOwnRules() {
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    // A copy of a name at the limit still fits the exchange file.
    const QString longName = QString(kSchnellEinstiegNameMaxLength, QChar(u'ä'));
    Env->Store->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (99, ?, 'WEListe', '')",
                     {longName});
    const qint64 id = Env->Store->Scalar("SELECT id FROM quick_entries WHERE position = 99").toLongLong();
    QCOMPARE(Dm->CopySchnellEinstieg({id, longName, "WEListe", ""}), Twexodm::TSEStand::Gespeichert);
    const QString copy = Env->Store->Scalar("SELECT name FROM quick_entries ORDER BY id DESC").toString();
    QVERIFY(copy.endsWith(" (Kopie)"));
    QVERIFY(copy.size() <= kSchnellEinstiegNameMaxLength);
    QString error;
    const QString file = Env->Dir.filePath("kopie.json");
    QVERIFY(WriteSchnellEinstiegDatei(file, {{0, copy, "WEListe", ""}}, error));
    QVERIFY2(Dm->ImportSchnellEinstiegDatei(file, error), qPrintable(error));
    // The suggested file name is one every file system takes.
    QCOMPARE(SchnellEinstiegDateiName("Rechnung/bearbeiten"), QString("Rechnung_bearbeiten.json"));
    QCOMPARE(SchnellEinstiegDateiName("a\\b:c*d?e\"f<g>h|i"), QString("a_b_c_d_e_f_g_h_i.json"));
    QCOMPARE(SchnellEinstiegDateiName(".."), QString("Schnelleinstieg.json"));
    QCOMPARE(SchnellEinstiegDateiName(QString(300, 'x')).size(), 100 + 5);
    // Only a regular file is opened: a pipe is refused at once instead of waiting forever.
    const QString fifo = Env->Dir.filePath("rohr.json");
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    TContexte read;
    QVERIFY(!ReadSchnellEinstiegDatei(fifo, read, error));
    QVERIFY(error.contains("keine gewöhnliche Datei"));
    QVERIFY(!WriteSchnellEinstiegDatei(fifo, {{0, "x", "WEListe", ""}}, error));
    QVERIFY(!ReadSchnellEinstiegDatei(Env->Dir.path(), read, error));
  }

  void theVisibleItemsDialogShowsARefusedEntryAsLocked() {
    Env->Store->Exec("INSERT INTO menu_permissions (terminal_id, tag) VALUES ('*', 100)");
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    TWexoEntreeMenueInfos infos = {{"Artikelnummer bekannt", "Wareneingang", 100, false},
                                   {"Hersteller bekannt", "Wareneingang", 101, true}};
    qunsetenv("WEXO_DIALOGS");
    QString note;
    bool checkable = true;
    QTimer::singleShot(0, [&] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      auto *tree = dialog->findChild<QTreeWidget *>();
      QTreeWidgetItem *refused = tree->topLevelItem(0)->child(0);
      note = refused->text(1);
      checkable = refused->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      QCOMPARE(refused->checkState(0), Qt::Unchecked);
      // Even a tick set from outside does not make it visible.
      refused->setCheckState(0, Qt::Checked);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(Dm->OptionenSichtbareMenuepunkte(infos));
    qputenv("WEXO_DIALOGS", "auto");
    QCOMPARE(note, QString("gesperrt"));
    QVERIFY(!checkable);
    QVERIFY(!infos.at(0).Visible);
    QVERIFY(infos.at(1).Visible);
  }

  // On slow storage (a network share) the check of a large sound file never
  // keeps the program's own writes waiting: the start records what it did.
  void aSlowLargeFileTakesTheProgramsOwnWrites() {
    const QString wexo = qEnvironmentVariable("WEXO_PROGRAM"), slow = qEnvironmentVariable("WEXO_SLOWREAD");
    if (TTestEnvironment::OnPostgres() || wexo.isEmpty() || slow.isEmpty())
      QSKIP("braucht das Programm, eine SQLite-Datei und den Bremser für Lesezugriffe");
    const QString path = Env->Dir.filePath("gross-langsam.sqlite");
    {
      std::unique_ptr<TWexoStore> made(TWexoStore::Open(path));
      made->Transaction([&] {
        made->ExecDirect("CREATE TABLE ballast (data BLOB)");
        for (int i = 0; i < 60; ++i)
          made->Exec("INSERT INTO ballast (data) VALUES (randomblob(1048576))");
      });
    }
    QVERIFY(QFileInfo(path).size() > 60 * 1024 * 1024);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WEXO_DATABASE", path);
    env.insert("WEXO_TERMINAL_ID", "LANGSAM-1");
    env.insert("WEXO_QUIT_AFTER_PAINT", "1");
    env.insert("WEXO_ERROR_LOG", Env->Dir.filePath("langsam.log"));
    env.insert("LD_PRELOAD", slow);
    env.insert("WEXO_SLOW_FILE", "/gross-langsam.sqlite");
    env.insert("WEXO_SLOW_MICROSECONDS", "500"); // a whole read of the file takes longer than a busy timeout
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    p.setProcessEnvironment(env);
    p.start(wexo, {});
    QVERIFY(p.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!said.contains("gesperrt") && !said.contains("Fehler"), qPrintable(said));
    std::unique_ptr<TWexoStore> store(TWexoStore::Open(path));
    QCOMPARE(store->Scalar("SELECT COUNT(*) FROM operation_journal WHERE terminal_id = 'LANGSAM-1' AND operation = "
                           "'MandantEinstellen'")
                 .toInt(),
             1);
  }

  // Another program's long lock freezes nothing: the open window paints on,
  // and once the lock has lasted a while the task list says so.
  void aLongLockElsewhereNeitherFreezesNorGoesUnsaid() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    wexodm = Dm.get();
    {
      TfrmWexoentree form;
      form.show();
      QApplication::processEvents();
      QVERIFY(!form.lblAufgabenHinweis->isVisible());
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "haelt-lange");
      other.setDatabaseName(Env->DatabasePath());
      QVERIFY(other.open());
      QSqlQuery lock(other);
      QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
      QElapsedTimer clock;
      clock.start();
      qint64 last = 0, worst = 0;
      QTimer tick;
      tick.setInterval(10);
      connect(&tick, &QTimer::timeout, [&] {
        worst = qMax(worst, clock.elapsed() - last);
        last = clock.elapsed();
      });
      tick.start();
      // A change told meanwhile refreshes the counts without waiting for the lock, and without a word.
      QApplication::processEvents();
      QVNMessages()->Shown.clear();
      Q_EMIT Dm->OpenWorkChanged();
      QTRY_VERIFY_WITH_TIMEOUT(form.lblAufgabenHinweis->isVisible(), TWexoConnection::LockShownAfterMs + 4000);
      QVERIFY(form.lblAufgabenHinweis->Caption().contains("gesperrt"));
      QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
      // Waiting out the busy timeout would stop the loop for 5 s at a time; the
      // bound leaves room for a loaded machine or a sanitizer build.
      QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
      lock.exec("ROLLBACK");
      lock = QSqlQuery();
      other.close();
      other = QSqlDatabase();
      QSqlDatabase::removeDatabase("haelt-lange");
      QTRY_VERIFY_WITH_TIMEOUT(!form.lblAufgabenHinweis->isVisible(), 5000);
    }
    wexodm = nullptr;
  }

  void aLaunchWhileTheDatabaseIsLockedWaitsOnceAndSaysSo() {
    if (TTestEnvironment::OnPostgres())
      QSKIP("eine Eigenschaft der SQLite-Datei");
    Dm = std::make_unique<Twexodm>(Env->Store.get());
    wexodm = Dm.get();
    {
      TfrmWexoentree form;
      form.show();
      QApplication::processEvents();
      const QStringList rowsBefore = RowTexts(form.vstAufgaben);
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "haelt");
      other.setDatabaseName(Env->DatabasePath());
      QVERIFY(other.open());
      QSqlQuery lock(other);
      QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
      QVNMessages()->Shown.clear();
      QElapsedTimer waited;
      waited.start();
      form.acWEListeExecute();
      const qint64 ms = waited.elapsed();
      lock.exec("ROLLBACK");
      lock = QSqlQuery();
      other.close();
      other = QSqlDatabase();
      QSqlDatabase::removeDatabase("haelt");
      // One busy timeout for the whole action, then one message that calls it a lock.
      QVERIFY2(ms < TWexoConnection::BusyTimeoutMs + 3000, qPrintable(QString::number(ms)));
      QCOMPARE(QVNMessages()->Shown.size(), 1);
      QVERIFY(QVNMessages()->Shown.first().contains("gesperrt"));
      QVERIFY(form.isVisible());
      QCOMPARE(RowTexts(form.vstAufgaben), rowsBefore);
    }
    wexodm = nullptr;
  }

private:
  std::unique_ptr<TTestEnvironment> Env;
  std::unique_ptr<Twexodm> Dm;
};

QTEST_MAIN(TestStore)
#include "test_store.moc"
