// A chain of branches on one PostgreSQL server: a server that restarts or
// disappears under a running window, changes made at other workstations,
// starters that meet on a new database, and the round trips a slow link costs.
// Every case runs against a server started for this program on loopback.
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "framework/qvnguard.h"
#include "storage/openworkpush.h"
#include "pgbouncer.h"
#include "pgserver.h"
#include "tcpproxy.h"
#include "wexotesting.h"

namespace {
// The real data module and window on a database, as a workstation runs them.
struct TWorkstation {
  explicit TWorkstation(const QString &url, bool mayStartOffline = false) {
    dm = std::make_unique<Twexodm>(TWexoStore::Open(url, mayStartOffline), true);
    wexodm = dm.get();
    form = std::make_unique<TfrmWexoentree>();
    frmWexoentree = form.get();
    form->show();
    QApplication::processEvents();
  }
  ~TWorkstation() {
    form.reset();
    dm.reset();
    wexodm = nullptr;
    frmWexoentree = nullptr;
  }
  QString Value(const QString &code) const {
    for (const QString &row : RowTexts(form->vstAufgaben))
      if (row.endsWith(QLatin1Char('|') + code))
        return row.section(QLatin1Char('|'), 1, 1);
    return {};
  }
  std::unique_ptr<Twexodm> dm;
  std::unique_ptr<TfrmWexoentree> form;
};

// A plain connection of another program (psql, a back-office job) to the test server.
QSqlDatabase OtherProgram(const QString &name, int port, const QString &database) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
  db.setHostName("127.0.0.1");
  db.setPort(port);
  db.setDatabaseName(database);
  db.setUserName("wexo");
  return db;
}

int RunWexo(const QString &wexo, const QString &url, const QString &terminal, QString *errors = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WEXO_DATABASE", url);
  env.insert("WEXO_TERMINAL_ID", terminal);
  env.insert("WEXO_DIALOGS", "auto");
  env.insert("WEXO_QUIT_AFTER_PAINT", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(wexo, {});
  const bool finished = p.waitForFinished(90000);
  if (errors)
    *errors = QString::fromUtf8(p.readAllStandardError());
  return finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

class TestConnection : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase() {
    if (!Server.Ok())
      QSKIP(qPrintable(Server.Error()));
    QStandardPaths::setTestModeEnabled(true);
    qputenv("WEXO_DIALOGS", "auto");
    qputenv("WEXO_TERMINAL_ID", "FILIALE-1");
    qputenv("WEXO_ERROR_LOG", Dir.filePath("errors.log").toUtf8());
  }

  void init() {
    ++Counter;
    Db = QStringLiteral("kette%1").arg(Counter);
    Url = Server.Url(Db);
    QVNInfo()->ClearHistory();
    QVNMessages()->Shown.clear();
    QVNProgramm()->SetAktMandant(CLeeresIntPair, QString(), 0);
  }

  // A case that failed with the server stopped leaves it running for the next.
  void cleanup() {
    if (QTest::currentTestFailed())
      Server.Start();
  }

  void aRestartedServerIsReachedAgainByTheNextDialog() {
    TWorkstation w(Url);
    const int receptions = w.Value("SCAN").toInt();
    QVERIFY(Server.Restart());
    Server.Psql(Db, "INSERT INTO pending_work (kind, title) VALUES ('SCAN', 'nach dem Neustart')");
    w.form->acWEListeExecute();
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal WHERE operation = 'WEListe'"), QString("1"));
    QCOMPARE(w.Value("SCAN").toInt(), receptions + 1);
    QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
    QVERIFY(w.dm->StoreState().Online);
  }

  void aWindowComesBackByItselfAndRefreshes() {
    TWorkstation w(Url);
    const int receptions = w.Value("SCAN").toInt();
    TWexoConnection *connection = w.dm->Store()->Connection();
    QList<qint64> pauses;
    QDateTime seen;
    connect(connection, &TWexoConnection::StateChanged, this, [&] {
      const QDateTime next = connection->State().NextTry;
      if (next.isValid() && next != seen)
        pauses << QDateTime::currentDateTime().msecsTo(seen = next);
    });
    QVERIFY(Server.Stop());
    // The next use notices the loss; the window stays usable and says so.
    w.form->acWEListeExecute();
    QCOMPARE(QVNMessages()->Shown.size(), 1);
    const QString message = QVNMessages()->Shown.first();
    QVERIFY2(message.contains("Keine Verbindung") && message.contains(QString("127.0.0.1:%1/%2").arg(Server.Port()).arg(Db)),
             qPrintable(message));
    QVERIFY(w.form->isVisible());
    QVERIFY(!w.dm->StoreState().Online);
    QTRY_VERIFY(w.form->lblAufgabenHinweis->isVisible());
    QVERIFY(w.form->lblAufgabenHinweis->Caption().startsWith(QString::fromUtf8("Keine Verbindung zur Datenbank – neuer Versuch")));
    QVERIFY(w.form->vstAufgaben->Ghosted());
    QCOMPARE(w.Value("SCAN").toInt(), receptions); // the last counts stay, greyed
    // The pauses between attempts grow: every workstation hammering the server
    // helps nobody. Each pause is read when it is set (above), so a slow
    // machine that lets attempts pass unobserved does not change the measure.
    QTRY_VERIFY_WITH_TIMEOUT(pauses.size() >= 2, 6000);
    const QString said = QString::number(pauses[0]) + QLatin1Char(' ') + QString::number(pauses[1]);
    QVERIFY2(pauses[0] <= 1000 && pauses[1] > 1100 && pauses[1] <= 2000, qPrintable(said));
    disconnect(connection, &TWexoConnection::StateChanged, this, nullptr);
    QVERIFY(Server.Start());
    Server.Psql(Db, "INSERT INTO pending_work (kind, title) VALUES ('SCAN', 'waehrend der Pause')");
    // Background attempts with growing pauses find the server and refresh.
    QTRY_VERIFY_WITH_TIMEOUT(w.dm->StoreState().Online, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("SCAN").toInt(), receptions + 1, 3000);
    QVERIFY(!w.form->lblAufgabenHinweis->isVisible());
    QVERIFY(!w.form->vstAufgaben->Ghosted());
  }

  void noPasswordAndNeverAnEmptyReason() {
    const QString withPassword = QString(Url).replace("wexo@", "wexo:geheim99@");
    {
      TWorkstation w(withPassword);
      QVERIFY(Server.Stop());
      w.form->acWEListeExecute();
      QVERIFY(Server.Start());
    }
    QFile log(Dir.filePath("errors.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(!text.contains("geheim99"));
    QVERIFY(!QVNMessages()->Shown.join('\n').contains("geheim99"));
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
      QVERIFY2(!line.endsWith(QString::fromUtf8("“: ")) && !line.trimmed().endsWith(':'), qPrintable(line));
  }

  void closingAfterAReconnectKeepsTheLayout_closingWhileAwaySaysSo() {
    {
      TWorkstation w(Url);
      w.form->spbColCount->SetTag(3);
      QVERIFY(Server.Restart());
      w.form->close();
    }
    QCOMPARE(Server.Psql(Db, "SELECT value FROM form_store WHERE property = 'spbColCount.Tag'"), QString("3"));
    {
      TWorkstation w(Url);
      w.form->spbColCount->SetTag(1);
      QVERIFY(Server.Stop());
      w.form->close();
      QVERIFY(Server.Start());
    }
    const QString said = QVNMessages()->Shown.join('\n');
    QVERIFY2(said.contains("Keine Verbindung") && !said.contains("gesperrt"), qPrintable(said));
    QCOMPARE(Server.Psql(Db, "SELECT value FROM form_store WHERE property = 'spbColCount.Tag'"), QString("3"));
  }

  void openWorkWrittenElsewhereShowsWithoutAKey() {
    TWorkstation w(Url);
    const int invoices = w.Value("INVO").toInt();
    const int before = w.dm->Store()->Connection()->StatementsSent();
    QTest::qWait(2500);
    QCOMPARE(w.dm->Store()->Connection()->StatementsSent(), before); // an idle window asks nothing
    Server.Psql(Db, "INSERT INTO pending_work (kind, title) VALUES ('INVO', 'INVOIC 2026-9999')");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices + 1, 2000);
  }

  void threeFirstStartsOnANewDatabaseAllSucceed() {
    const QString wexo = qEnvironmentVariable("WEXO_PROGRAM");
    if (wexo.isEmpty())
      QSKIP("das Programm wexo ist nicht gebaut");
    for (const QString &url : {Url, Dir.filePath(QString("neu-%1.sqlite").arg(Counter))}) {
      std::atomic<int> failures{0};
      QList<QThread *> starters;
      for (int i = 0; i < 3; ++i)
        starters << QThread::create([&, i] {
          QString errors;
          // The server's notices of the schema steps are not for the terminal.
          if (RunWexo(wexo, url, QString("KASSE-%1").arg(i), &errors) != 0 || errors.contains("NOTICE"))
            ++failures;
        });
      for (QThread *t : starters)
        t->start();
      for (QThread *t : starters) {
        t->wait();
        delete t;
      }
      QCOMPARE(failures.load(), 0);
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(url));
      QCOMPARE(store->Scalar("SELECT COUNT(*) FROM clients").toInt(), 3);
      QCOMPARE(store->SchemaState().Version, TWexoStore::SchemaVersion);
      QCOMPARE(store->Scalar("SELECT COUNT(*) FROM quick_entries").toInt(), 4);
    }
  }

  void anEntryChangedOrDeletedMeanwhileIsReportedAndNothingIsLost() {
    TWorkstation a(Url);
    TContexte entries;
    a.dm->LoadSchnellEinstiege(entries, true);
    QVERIFY(entries.size() >= 3);
    // Workstation B deletes the first and renames the second.
    Server.Psql(Db, QString("DELETE FROM quick_entries WHERE id = %1").arg(entries[0].Id));
    Server.Psql(Db, QString("UPDATE quick_entries SET name = 'von B' WHERE id = %1").arg(entries[1].Id));
    TContextSatz edited = entries[0];
    edited.Name = "von A";
    QCOMPARE(a.dm->UpdateSchnellEinstieg(entries[0], edited), Twexodm::TSEStand::Geloescht);
    QCOMPARE(a.dm->Store()->Scalar("SELECT COUNT(*) FROM quick_entries WHERE name = 'von A'").toInt(), 0);
    edited = entries[1];
    edited.Name = "von A";
    QCOMPARE(a.dm->UpdateSchnellEinstieg(entries[1], edited), Twexodm::TSEStand::Geaendert);
    QCOMPARE(Server.Psql(Db, QString("SELECT name FROM quick_entries WHERE id = %1").arg(entries[1].Id)), QString("von B"));
    QCOMPARE(a.dm->CopySchnellEinstieg(entries[0]), Twexodm::TSEStand::Geloescht);
    QCOMPARE(a.dm->RemoveSchnellEinstieg(entries[1]), Twexodm::TSEStand::Geaendert);
    QCOMPARE(Server.Psql(Db, QString("SELECT COUNT(*) FROM quick_entries WHERE id = %1").arg(entries[1].Id)), QString("1"));
    QCOMPARE(a.dm->UpdateSchnellEinstieg(entries[2], edited), Twexodm::TSEStand::Gespeichert);
    QCOMPARE(Twexodm::StandText(Twexodm::TSEStand::Geloescht, "X"),
             QString::fromUtf8("Der Schnelleinstieg „X“ wurde inzwischen an einem anderen Arbeitsplatz gelöscht."));
    // From the window: the delete of an entry gone meanwhile tells the user, and the list follows.
    a.form->LoadSchnellEinstiege();
    Server.Psql(Db, "DELETE FROM quick_entries");
    a.form->vtSchnellEinstiegView->SetFocusedCell(0, 0);
    a.form->actSchnelleinLoeschenExecute();
    QVERIFY(QVNMessages()->Shown.join('\n').contains(QString::fromUtf8("an einem anderen Arbeitsplatz gelöscht")));
    QCOMPARE(a.form->vtSchnellEinstiegView->RootNodeCount(), 0);
  }

  void countersStayExactUnderConcurrentWriters() {
    TWorkstation w(Url);
    constexpr int Writers = 16, Readers = 8, Steps = 60;
    std::atomic<int> readerErrors{0}, writerErrors{0};
    std::atomic<bool> writing{true};
    QList<QThread *> threads;
    for (int i = 0; i < Writers; ++i)
      threads << QThread::create([&, i] {
        const QString name = QString("schreiber-%1").arg(i);
        {
          QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
          db.setHostName("127.0.0.1");
          db.setPort(Server.Port());
          db.setDatabaseName(Db);
          db.setUserName("wexo");
          if (!db.open()) {
            ++writerErrors;
          } else {
            QSqlQuery q(db);
            const char *kinds[] = {"WDVO", "SCAN", "INVO", "BEDA"};
            for (int step = 0; step < Steps; ++step) {
              QString sql;
              switch ((i + step) % 4) {
              case 0:
                sql = QString("INSERT INTO pending_work (kind, client_id, branch_nr, due_at, title) VALUES ('%1', %2, "
                              "%3, to_char(now() + interval '%4 hours', 'YYYY-MM-DD HH24:MI:SS'), 'Last')")
                          .arg(kinds[step % 4])
                          .arg(1 + step % 2)
                          .arg(step % 3)
                          .arg(step % 50 - 25);
                break;
              case 1:
                sql = "UPDATE pending_work SET done = 1 WHERE id = (SELECT id FROM pending_work WHERE done = 0 "
                      "ORDER BY random() LIMIT 1)";
                break;
              case 2:
                sql = "UPDATE pending_work SET due_at = to_char(now() + (random() * 40 - 20) * interval '1 day', "
                      "'YYYY-MM-DD\"T\"HH24:MI:SS') WHERE id = (SELECT id FROM pending_work ORDER BY random() LIMIT 1)";
                break;
              default:
                sql = "DELETE FROM pending_work WHERE id = (SELECT id FROM pending_work ORDER BY random() LIMIT 1)";
              }
              // Writers of other programs retry a deadlock the server broke up.
              for (int attempt = 0; attempt < 20 && !q.exec(sql); ++attempt)
                if (q.lastError().nativeErrorCode() != "40P01")
                  break;
            }
          }
        }
        QSqlDatabase::removeDatabase(name);
      });
    for (int i = 0; i < Readers; ++i)
      threads << QThread::create([&] {
        std::unique_ptr<TWexoStore> store(TWexoStore::Open(Url));
        while (writing) {
          try {
            store->Read(wpOpenWork);
          } catch (const std::exception &) {
            ++readerErrors;
          }
        }
      });
    for (QThread *t : threads)
      t->start();
    for (int i = 0; i < Writers; ++i)
      threads[i]->wait();
    writing = false;
    for (QThread *t : threads) {
      t->wait();
      delete t;
    }
    QCOMPARE(writerErrors.load(), 0);
    QCOMPARE(readerErrors.load(), 0);
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM (SELECT kind, subkind, client_id, branch_nr, COUNT(*) AS n FROM "
                             "pending_work WHERE done = 0 GROUP BY 1, 2, 3, 4) w FULL JOIN (SELECT * FROM pending_totals "
                             "WHERE open_count <> 0) t USING (kind, subkind, client_id, branch_nr) WHERE w.n IS "
                             "DISTINCT FROM t.open_count"),
             QString("0"));
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM (SELECT kind, subkind, client_id, branch_nr, substr(due_at, 1, 10) AS "
                             "due_day, COUNT(*) AS n FROM pending_work WHERE done = 0 GROUP BY 1, 2, 3, 4, 5) w FULL "
                             "JOIN (SELECT * FROM pending_counts WHERE open_count <> 0) t USING (kind, subkind, "
                             "client_id, branch_nr, due_day) WHERE w.n IS DISTINCT FROM t.open_count"),
             QString("0"));
    // The window took in every change in the order the totals were written.
    for (const char *kind : {"SCAN", "INVO", "BEDA"})
      QTRY_COMPARE_WITH_TIMEOUT(w.Value(kind).toInt(), OpenRows(kind), 2000);
  }

  // What PostgreSQL folds (identical notifications of one transaction) and
  // what arrives late (totals read before another writer's commit) leaves the
  // window's counts as the rows count them.
  void countsStayTrueWhateverTheOrderOfNotifications() {
    TWorkstation w(Url);
    QCOMPARE(w.Value("INVO").toInt(), OpenRows("INVO"));
    // Inserted, closed, inserted again: N+1, N, N+1 in one transaction.
    Server.Psql(Db, "BEGIN; INSERT INTO pending_work (kind, client_id, branch_nr, title) VALUES ('INVO', 1, 0, 'a'); "
                    "UPDATE pending_work SET done = 1 WHERE id = (SELECT MAX(id) FROM pending_work WHERE kind = 'INVO'); "
                    "INSERT INTO pending_work (kind, client_id, branch_nr, title) VALUES ('INVO', 1, 0, 'b'); COMMIT");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), OpenRows("INVO"), 2000);
    // Writer 1 holds its transaction while writer 2 commits on the same branch.
    QSqlDatabase first = OtherProgram("schreiber-1", Server.Port(), Db), second = OtherProgram("schreiber-2", Server.Port(), Db);
    QVERIFY(first.open() && second.open());
    QVERIFY(QSqlQuery(first).exec("BEGIN"));
    QVERIFY(QSqlQuery(first).exec("INSERT INTO pending_work (kind, client_id, branch_nr, title) VALUES ('INVO', 1, 1, 'lang')"));
    QVERIFY(QSqlQuery(second).exec("INSERT INTO pending_work (kind, client_id, branch_nr, title) VALUES ('SCAN', 1, 1, 'kurz')"));
    QTest::qWait(1000);
    QVERIFY(QSqlQuery(first).exec("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), OpenRows("INVO"), 2000);
    QTest::qWait(300);
    QCOMPARE(w.Value("SCAN").toInt(), OpenRows("SCAN"));
    first.close();
    second.close();
    first = second = QSqlDatabase();
    QSqlDatabase::removeDatabase("schreiber-1");
    QSqlDatabase::removeDatabase("schreiber-2");
  }

  void openWorkWrittenByAnotherProgramShowsOnSqliteToo() {
    const QString path = Dir.filePath(QString("live-%1.sqlite").arg(Counter));
    TWorkstation w(path);
    const int invoices = w.Value("INVO").toInt();
    {
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "anderes-programm");
      other.setDatabaseName(path);
      QVERIFY(other.open());
      QVERIFY(QSqlQuery(other).exec("INSERT INTO pending_work (kind, title) VALUES ('INVO', 'INVOIC 77')"));
      other.close();
    }
    QSqlDatabase::removeDatabase("anderes-programm");
    // Asked every two seconds: a tiny read of the file's change counter.
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices + 1, 3000);
  }

  void bothDueTimeFormsCountRight_data() {
    QTest::addColumn<bool>("postgres");
    QTest::newRow("PostgreSQL") << true;
    QTest::newRow("SQLite") << false;
  }

  void bothDueTimeFormsCountRight() {
    QFETCH(bool, postgres);
    std::unique_ptr<TWexoStore> store(
        TWexoStore::Open(postgres ? Url : Dir.filePath(QString("faellig-%1.sqlite").arg(Counter))));
    Twexodm dm(store.get());
    const int before = dm.GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &when : {now.addSecs(-3600), now.addSecs(3600)})
      for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz"})
        store->Exec("INSERT INTO pending_work (kind, due_at, title) VALUES ('WDVO', ?, 'Wiedervorlage')",
                    {when.toString(QString::fromLatin1(format))});
    QCOMPARE(dm.GetWiedervorlagen()->Enum_Wiedervorlagen_ByDate(QDateTime::currentDateTime(), 1), before + 3);
    QCOMPARE(store->Scalar("SELECT COUNT(*) FROM pending_work WHERE due_at LIKE '% %'").toInt(), 0);
    // Rewriting a due time moves no count.
    QCOMPARE(store->Scalar("SELECT SUM(open_count) FROM pending_counts WHERE kind = 'WDVO'").toInt(),
             store->Scalar("SELECT COUNT(*) FROM pending_work WHERE kind = 'WDVO' AND done = 0").toInt());
  }

  void aSlowLinkCostsFewRoundTrips() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    // The window's round trips are counted: the error writer's start record (its own session) is done first.
    QTRY_COMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM workstation_releases"), QString("1"));
    QTRY_COMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name LIKE 'wexo-fehler%'"),
                 QString("0"));
    w.form->hide();
    proxy.ResetRoundTrips();
    w.form->show();
    QVERIFY2(proxy.RoundTrips() <= 3, qPrintable(QString::number(proxy.RoundTrips())));
    proxy.ResetRoundTrips();
    w.dm->WEListe();
    QVERIFY2(proxy.RoundTrips() <= 2, qPrintable(QString::number(proxy.RoundTrips())));
  }

  void aLinkThatSwallowsEverythingNeverFreezesTheWindow() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    proxy.SetSwallow(true);
    QElapsedTimer waited;
    waited.start();
    w.form->acWEListeExecute();
    QVERIFY2(waited.elapsed() < (TWexoConnection::ServerTimeoutSeconds + 3) * 1000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(QVNMessages()->Shown.join('\n').contains("Keine Antwort"));
    QVERIFY(w.form->isVisible());
    // While the link swallows, attempts run in the background; the window answers at once.
    QTest::qWait(1500);
    waited.restart();
    w.form->LoadAufgaben();
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(w.form->vstAufgaben->Ghosted());
    proxy.SetSwallow(false);
    QTRY_VERIFY_WITH_TIMEOUT(w.dm->StoreState().Online, 30000);
  }

  void refusedWrongPasswordAndDroppedDatabaseAreSaidInGerman() {
    // Nothing listens on port 1.
    QString refused;
    try {
      TWexoStore::Open(QString("postgresql://wexo:pw@127.0.0.1:1/x"));
    } catch (const EWexoStoreError &e) {
      refused = QString::fromUtf8(e.what());
    }
    QVERIFY2(refused.contains("kann nicht geöffnet werden") && !refused.contains(":pw@"), qPrintable(refused));
    Server.Psql("postgres", "DO $$ BEGIN CREATE ROLE kasse LOGIN PASSWORD 'richtig'; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    QVERIFY(Server.RequirePassword("kasse"));
    QString wrong;
    try {
      TWexoStore::Open(QString("postgresql://kasse:Irrtum9@127.0.0.1:%1/%2").arg(Server.Port()).arg(Db));
    } catch (const EWexoStoreError &e) {
      wrong = QString::fromUtf8(e.what());
    }
    QVERIFY2(wrong.contains("password authentication failed") && wrong.contains("Passwort sind falsch") && !wrong.contains("Irrtum9"), qPrintable(wrong));
    {
      TWorkstation w(Url);
      Server.Psql("postgres", QString("DROP DATABASE %1 WITH (FORCE)").arg(Db));
      w.form->acWEListeExecute();
      const QString said = QVNMessages()->Shown.join('\n');
      QVERIFY2(said.contains("Keine Verbindung") && said.contains("does not exist"), qPrintable(said));
    }
  }

  // Every form of address libpq knows reaches the server; a password can stay
  // out of the address; what libpq refuses is said with its reason, without
  // the password.
  void everyAddressFormLibpqKnowsIsTaken_data() {
    QTest::addColumn<QString>("address");
    const QString port = QString::number(Server.Port());
    QTest::newRow("key=value") << QString("host=127.0.0.1 port=%1 dbname=@DB@ user=wexo").arg(port);
    QTest::newRow("mehrere Rechner") << QString("postgresql://wexo@127.0.0.1:1,127.0.0.1:%1/@DB@?target_session_attrs=read-write").arg(port);
    QTest::newRow("Unix-Socket") << QString("postgresql:///@DB@?host=%1&port=%2&user=wexo").arg(QString(QUrl::toPercentEncoding(Server.SocketDir())), port);
    QTest::newRow("Prozentkodierung") << QString("postgresql://%77exo@127.0.0.1:%1/@DB@?sslmode=disable&connect_timeout=3").arg(port);
  }
  void everyAddressFormLibpqKnowsIsTaken() {
    QFETCH(QString, address);
    address.replace("@DB@", Db);
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    std::unique_ptr<TWexoStore> store(TWexoStore::Open(address));
    QCOMPARE(store->Scalar("SELECT COUNT(*) FROM clients").toInt(), 3);
  }

  void aPasswordFileServesAndAWrongAddressIsSaidWithoutItsPassword() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    Server.Psql("postgres", "DO $$ BEGIN CREATE ROLE kasse LOGIN PASSWORD 'richtig'; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    Server.Psql(Db, "GRANT ALL ON ALL TABLES IN SCHEMA public TO kasse; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO kasse");
    QVERIFY(Server.RequirePassword("kasse"));
    QFile passfile(Dir.filePath("pgpass"));
    QVERIFY(passfile.open(QIODevice::WriteOnly));
    passfile.write(QString("127.0.0.1:%1:*:kasse:richtig\n").arg(Server.Port()).toUtf8());
    passfile.close();
    passfile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString address = QString("postgresql://kasse@127.0.0.1:%1/%2").arg(Server.Port()).arg(Db);
    qputenv("PGPASSFILE", passfile.fileName().toUtf8());
    {
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(address));
      QCOMPARE(store->Scalar("SELECT current_user").toString(), QString("kasse"));
    }
    qunsetenv("PGPASSFILE");
    for (const char *wrong : {"postgresql://kasse:geheim@127.0.0.1:%1/%2?frobnicate=1",
                              "postgresql://kasse:ge%zzheim@127.0.0.1:%1/%2"}) {
      QString refused;
      try {
        TWexoStore::Open(QString(wrong).arg(Server.Port()).arg(Db));
      } catch (const EWexoStoreError &e) {
        refused = QString::fromUtf8(e.what());
      }
      QVERIFY2(refused.contains("keine gültige PostgreSQL-Adresse: invalid"), qPrintable(refused));
      QVERIFY2(!refused.contains("heim"), qPrintable(refused));
    }
  }

  // Behind PgBouncer in transaction mode (two server sessions for everyone)
  // and in session mode, workstations start, open dialogs and see a change
  // made elsewhere, without prepared statements or listening.
  void threeWorkstationsWorkBehindAPooler_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("named");
    QTest::newRow("transaction") << "transaction" << true;
    QTest::newRow("session") << "session" << true;
    // Not named in the address: found by the pooler's refusal of startup options.
    QTest::newRow("transaction, gefunden") << "transaction" << false;
  }
  void threeWorkstationsWorkBehindAPooler() {
    QFETCH(QString, mode);
    QFETCH(bool, named);
    TPgBouncer pooler(Server.Port(), mode, mode == "transaction" ? 2 : 10);
    if (!pooler.Ok())
      QSKIP(qPrintable(pooler.Error()));
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    const QString address = QString("postgresql://wexo@127.0.0.1:%1/%2").arg(pooler.Port()).arg(Db) +
                            (named ? "?pooling=" + mode : QString());
    const auto found = [&] { return LogLines("Verbindungspool, der keine"); };
    const int foundBefore = found();
    std::vector<std::unique_ptr<TWorkstation>> tills;
    for (int i = 0; i < 3; ++i) {
      qputenv("WEXO_TERMINAL_ID", QString("KASSE-%1").arg(i).toUtf8());
      try {
        tills.push_back(std::make_unique<TWorkstation>(address));
      } catch (const std::exception &e) {
        QFAIL(e.what());
      }
    }
    qputenv("WEXO_TERMINAL_ID", "FILIALE-1");
    const QString journal = Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal");
    for (auto &till : tills) {
      till->form->activateWindow();
      till->form->acWEListeExecute();
    }
    QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal").toInt(), journal.toInt() + 3);
    const int invoices = tills.front()->Value("INVO").toInt();
    Server.Psql(Db, "INSERT INTO pending_work (kind, title) VALUES ('INVO', 'durch den Pooler')");
    for (auto &till : tills)
      QTRY_COMPARE_WITH_TIMEOUT(till->Value("INVO").toInt(), invoices + 1, 5000);
    if (mode == "transaction")
      QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM pg_prepared_statements"), QString("0"));
    QCOMPARE(found() - foundBefore, named ? 0 : 3); // one line for each till
    tills.clear();
    // The administrator's check says what it found.
    const TWexoDiagnosis checked = TWexoStore::Diagnose(address);
    QVERIFY2(checked.Problem.isEmpty(), qPrintable(checked.Problem));
    QCOMPARE(checked.PoolerFound, !named);
    QCOMPARE(checked.Pooling, named ? mode : QString());
  }

  // TLS: a certificate checked against the chain's CA and the host name
  // connects; a wrong name or an unknown CA is refused with the reason; with
  // "require" nothing goes in clear.
  void tlsIsCheckedAndNothingGoesInClear() {
    QTemporaryDir certs;
    auto openssl = [&](const QStringList &arguments) {
      QProcess p;
      p.setWorkingDirectory(certs.path());
      p.start("openssl", arguments);
      return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    QFile extensions(certs.filePath("san.ext"));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Kette-CA",
                     "-keyout", "ca.key", "-out", "ca.crt"}));
    QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Fremde-CA",
                     "-keyout", "other.key", "-out", "other.crt"}));
    QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                     "-out", "server.csr"}));
    QVERIFY(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-days", "2", "-extfile", "san.ext", "-out", "server.crt"}));
    QVERIFY(Server.UseCertificate(certs.filePath("server.crt"), certs.filePath("server.key")));
    const auto cleanup = qScopeGuard([&] { Server.UseCertificate({}, {}); });
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    const QString base = QString("postgresql://wexo@%1:%2/%3?sslmode=%4&sslrootcert=%5");
    const QString port = QString::number(Server.Port());
    {
      std::unique_ptr<TWexoStore> store(
          TWexoStore::Open(base.arg("127.0.0.1", port, Db, "verify-full", certs.filePath("ca.crt"))));
      QCOMPARE(store->Scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool(), true);
    }
    {
      std::unique_ptr<TWexoStore> store(TWexoStore::Open(QString("postgresql://wexo@127.0.0.1:%1/%2?sslmode=require").arg(port, Db)));
      QCOMPARE(store->Scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool(), true);
    }
    // The administrator's check: encrypted, and whether the certificate was verified.
    for (const QString mode : {"verify-full", "require"}) {
      const TWexoDiagnosis checked = TWexoStore::Diagnose(base.arg("127.0.0.1", port, Db, mode, certs.filePath("ca.crt")));
      QVERIFY2(checked.Problem.isEmpty() && checked.Tls && checked.TlsProtocol.startsWith("TLS"), qPrintable(checked.Problem));
      QCOMPARE(checked.TlsVerified, mode == "verify-full");
    }
    const QList<std::pair<QString, QString>> refusals = {
        {base.arg("localhost", port, Db, "verify-full", certs.filePath("ca.crt")), "does not match host name"},
        {base.arg("127.0.0.1", port, Db, "verify-full", certs.filePath("other.crt")), "certificate verify failed"}};
    for (const auto &[address, reason] : refusals) {
      QString refused;
      try {
        TWexoStore::Open(address);
      } catch (const EWexoStoreError &e) {
        refused = QString::fromUtf8(e.what());
      }
      QVERIFY2(refused.contains("kann nicht geöffnet werden") && refused.contains(reason), qPrintable(refused));
    }
  }

  // The administrator's check against a working server and a stopped one; it changes nothing.
  void anAdministratorsCheckSaysWhetherThisTillWorks() {
    const TWexoDiagnosis fresh = TWexoStore::Diagnose(Url);
    QVERIFY2(fresh.Problem.isEmpty(), qPrintable(fresh.Problem));
    QCOMPARE(fresh.SchemaVersion, 0); // looked at, not created
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    const TWexoDiagnosis working = TWexoStore::Diagnose(Url);
    QVERIFY2(working.Problem.isEmpty(), qPrintable(working.Problem));
    QVERIFY(working.ServerVersion.startsWith("PostgreSQL 1") && working.Writable && !working.Tls);
    QCOMPARE(working.SchemaVersion, TWexoStore::SchemaVersion);
    QVERIFY(working.RoundTripMs > 0);
    const TWexoDiagnosis stopped = TWexoStore::Diagnose(Server.Url(Db, 1));
    QVERIFY2(stopped.Problem.contains("keine Verbindung an"), qPrintable(stopped.Problem));
  }

  void anAdministratorSeesWhichWorkstationIsConnected() {
    TWorkstation w(Url);
    QCOMPARE(Server.Psql("postgres", QString("SELECT DISTINCT application_name FROM pg_stat_activity WHERE "
                                             "datname = '%1'").arg(Db)),
             QString("wexo FILIALE-1"));
  }

  void aUserWhoMayOnlyReadWorksReadOnly() {
    { std::unique_ptr<TWexoStore> made(TWexoStore::Open(Url)); }
    Server.Psql(Db, "DO $$ BEGIN CREATE ROLE leser LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    Server.Psql(Db, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO leser");
    const QString journal = Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal");
    {
      TWorkstation w(QString(Url).replace("wexo@", "leser@"));
      QVERIFY(w.dm->StoreState().ReadOnly);
      QVERIFY(!w.Value("SCAN").isEmpty()); // counts are read
      w.form->acWEListeExecute();           // dialogs open, unrecorded
      QVERIFY(w.form->isVisible());
      w.form->spbColCount->SetTag(2);
      QTest::qWait(10);
      w.form->close();
    }
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal"), journal);
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM form_store WHERE index_name = 'FILIALE-1'"), QString("0"));
    QCOMPARE(QVNMessages()->Shown.filter("schreibgeschützt").size(), 1);
  }

  // A change made elsewhere comes with its new totals: the window shows it
  // without a statement of its own. Anyone who may connect can notify, so a
  // payload is a hint: one of another version, malformed or impossible
  // changes nothing, costs one read for its burst and one line in the error
  // log; a plausible forged one lasts until the next reading of the rows.
  void pushedTotalsAreHintsTheRowsAreTheTruth() {
    TWorkstation w(Url);
    const int invoices = w.Value("INVO").toInt();
    QTest::qWait(300);
    TWexoConnection *connection = w.dm->Store()->Connection();
    const int before = connection->StatementsSent();
    Server.Psql(Db, "INSERT INTO pending_work (kind, title, client_id, branch_nr) VALUES ('INVO', 'gedrückt', 2, 1)");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices + 1, 1000);
    Server.Psql(Db, "DELETE FROM pending_work WHERE kind = 'INVO' AND title = 'gedrückt'");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices, 1000);
    QCOMPARE(connection->StatementsSent(), before);
    const auto logged = [&] { return LogLines("Benachrichtigung"); };
    const int loggedBefore = logged();
    const qint64 version = Server.Psql(Db, "SELECT MAX(version) FROM pending_totals").toLongLong();
    const QString far = QString::number(version + 2 * WexoOpenWorkPush::VersionSlack);
    for (const QString &payload : {QString("wexo1|1|0|-|INVO/0/999"), QString("wexo2|x|0|-|INVO/0/9/1"),
                                   QString("wexo2|1|0|-|INVO/0/-5/%1").arg(version + 1),
                                   QString("wexo2|1|0|-|INVO/0/2000000/%1").arg(version + 1),
                                   QString("wexo2|1|0|-|XXXX/0/9/%1").arg(version + 1), "wexo2|1|0|-|INVO/0/9/" + far,
                                   QString("wexo2|1|0|-|INVO/0/9"), QString("Unsinn"), QString("wexo2|1|0|?|")})
      Server.Psql(Db, QString("SELECT pg_notify('wexo_open_work', '%1')").arg(payload));
    QTest::qWait(1000);
    QCOMPARE(w.Value("INVO").toInt(), invoices);
    QCOMPARE(connection->StatementsSent(), before + 1);
    QCOMPARE(logged(), loggedBefore + 1);
    // Plausible, and false: shown until the rows are read again.
    w.dm->SetReconcileInterval(1500);
    Server.Psql(Db, QString("SELECT pg_notify('wexo_open_work', 'wexo2|1|0|-|INVO/0/999/%1')").arg(version + 1));
    QTRY_VERIFY_WITH_TIMEOUT(w.Value("INVO").toInt() > 900, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices, 3000);
    // A resubmission's count depends on its due time: that change is read.
    const int due = w.Value("WDVO").toInt();
    Server.Psql(Db, "INSERT INTO pending_work (kind, title, due_at) VALUES ('WDVO', 'fällig', '2020-01-01')");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("WDVO").toInt(), due + 1, 2000);
  }

  // A till that starts before its server: the window opens from its local
  // copy (or empty, for a new till), greyed, and shows current counts soon
  // after the server comes; once connected the server's refusals replace the
  // copy's permissions. A schema another till is creating is waited for the same way.
  void aWindowStartedWithItsServerDownOpensFromItsCopy_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("mit Kopie") << "copy";
    QTest::newRow("neue Kasse") << "new";
    QTest::newRow("Schema wird angelegt") << "schema";
  }
  void aWindowStartedWithItsServerDownOpensFromItsCopy() {
    QFETCH(QString, how);
    if (how != "schema") {
      std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url));
    }
    auto proxy = std::make_unique<TTcpProxy>(Server.Port());
    const int port = proxy->Port();
    const QString url = Server.Url(Db, port);
    const QString count = "SELECT COUNT(*) FROM pending_work WHERE kind = 'INVO' AND done = 0";
    QString before;
    if (how == "copy") {
      TWorkstation first(url, true);
      before = first.Value("INVO");
      QVERIFY(!before.isEmpty());
    } // the copy is written as the store closes
    QSqlDatabase other = OtherProgram("einrichter", Server.Port(), Db);
    QVERIFY(other.open());
    if (how == "schema") {
      QSqlQuery(other).exec("BEGIN");
      QVERIFY(QSqlQuery(other).exec(TWexoStore::SchemaLockStatement()));
    } else {
      QVERIFY(QSqlQuery(other).exec("INSERT INTO pending_work (kind, title) VALUES ('INVO', 'während der Server fehlte')"));
      QVERIFY(QSqlQuery(other).exec("INSERT INTO menu_permissions (terminal_id, tag) VALUES ('*', 4711)"));
      proxy.reset();
    }
    TWexoEntreeMenueInfo refused = CQVN_LeereWexoEntreeMenueInfo;
    refused.Tag = 4711;
    {
      TWorkstation w(url, true);
      QVERIFY(w.form->isVisible());
      QVERIFY(w.form->lblAufgabenHinweis->isVisible());
      QVERIFY2(w.form->lblAufgabenHinweis->Caption().startsWith(how == "schema" ? "Die Datenbank wird gerade" : "Keine Verbindung zur Datenbank"),
               qPrintable(w.form->lblAufgabenHinweis->Caption()));
      QCOMPARE(w.Value("INVO"), before);
      QVERIFY(w.dm->GetwexooptvisiDlg()->IsMenuePunktErlaubt(refused));
      QVERIFY_THROWS_EXCEPTION(EWexoOffline, w.dm->Store()->Exec("SELECT 1"));
      QTest::qWait(500);
      if (how == "schema")
        QSqlQuery(other).exec("COMMIT");
      else
        proxy = std::make_unique<TTcpProxy>(Server.Port(), 0, port);
      QTRY_VERIFY_WITH_TIMEOUT(!w.form->lblAufgabenHinweis->isVisible(), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO"), Server.Psql(Db, count), 2000);
      QTRY_VERIFY(QVNProgramm()->GetAktMandant().Defined()); // the server's settings taken
      QCOMPARE(w.dm->GetwexooptvisiDlg()->IsMenuePunktErlaubt(refused), how == "schema");
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("einrichter");
  }

  // Two releases on one database: a newer one's additive step leaves this
  // program working both ways; its breaking step is applied only by the
  // administrator, and then stops this program's start and its open window.
  void twoReleasesShareADatabaseUntilABreakingStep() {
    const TWexoSchemaStep added{TWexoStore::SchemaVersion + 1, 0, "9.1", "Farbe der Schnelleinstiege", [](TWexoStore &s) {
      s.ExecDirect("ALTER TABLE quick_entries ADD COLUMN colour TEXT NOT NULL DEFAULT 'grau'");
      s.ExecDirect("CREATE TABLE shelf_labels (id SERIAL PRIMARY KEY, text TEXT NOT NULL DEFAULT '')");
      // Rows of older programs get the newer program's colour.
      s.ExecDirect("CREATE FUNCTION quick_entry_colour() RETURNS trigger AS $$ BEGIN NEW.colour := 'blau'; RETURN NEW; "
                   "END $$ LANGUAGE plpgsql");
      s.ExecDirect("CREATE TRIGGER quick_entry_colour BEFORE INSERT ON quick_entries FOR EACH ROW EXECUTE FUNCTION "
                   "quick_entry_colour()");
    }};
    const TWexoSchemaStep breaking{TWexoStore::SchemaVersion + 2, TWexoStore::SchemaVersion + 1, "9.2",
                                   "Argumente der Schnelleinstiege entfallen",
                                   [](TWexoStore &s) { s.ExecDirect("ALTER TABLE quick_entries DROP COLUMN arguments"); }};
    { std::unique_ptr<TWexoStore> current(TWexoStore::Open(Url)); }
    // The newest release's ordinary start applies the additive step and leaves the breaking one.
    { std::unique_ptr<TWexoStore> newest(TWexoStore::Open(Url, false, {added, breaking})); }
    std::unique_ptr<TWexoStore> newer(TWexoStore::Open(Url, false, {added}));
    QCOMPARE(newer->SchemaState().Version, TWexoStore::SchemaVersion + 1);
    QCOMPARE(newer->SchemaState().WorksFrom, TWexoStore::LegacyVersion);
    {
      TWorkstation w(Url); // the current program on the newer schema
      const int invoices = w.Value("INVO").toInt();
      w.form->acWEListeExecute();
      w.form->spbColCount->SetTag(3);
      w.dm->Store()->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (9, 'alt', 'WEListe', '')");
      newer->Exec("INSERT INTO pending_work (kind, title) VALUES ('INVO', 'von der neueren Fassung')");
      QTRY_COMPARE(w.Value("INVO").toInt(), invoices + 1);
      w.form->close();
    }
    QCOMPARE(newer->Scalar("SELECT colour FROM quick_entries WHERE name = 'alt'").toString(), QString("blau"));
    QCOMPARE(newer->Scalar("SELECT COUNT(*) FROM operation_journal WHERE operation = 'WEListe'").toInt(), 1);
    QCOMPARE(newer->Scalar("SELECT value FROM form_store WHERE property = 'spbColCount.Tag'").toString(), QString("3"));
    QVERIFY(LogLines("wexo --schema-umstellen") >= 1);
    TWorkstation open(Url);
    QString report;
    QCOMPARE(TWexoStore::AdministerSchema(Url, false, report, {added, breaking}), 0);
    QVERIFY2(report.contains("stellt um") && report.contains("ab Version 9.2") && report.contains("Nichts geändert"),
             qPrintable(report));
    QCOMPARE(newer->SchemaState().Version, TWexoStore::SchemaVersion + 1);
    report.clear();
    QCOMPARE(TWexoStore::AdministerSchema(Url, true, report, {added, breaking}), 0);
    QCOMPARE(newer->SchemaState().WorksFrom, TWexoStore::SchemaVersion + 1);
    // The open window of the current release stops, says so once and writes nothing.
    QTRY_VERIFY(open.dm->StoreState().Refused);
    QTRY_VERIFY(open.form->lblAufgabenHinweis->Caption().contains("kann nicht benutzt werden"));
    QCOMPARE(QVNMessages()->Shown.filter("Programmversion 9.2 oder neuer").size(), 1);
    const int journal = newer->Scalar("SELECT COUNT(*) FROM operation_journal").toInt();
    open.form->acWEListeExecute();
    QCOMPARE(newer->Scalar("SELECT COUNT(*) FROM operation_journal").toInt(), journal);
    QString refused;
    try {
      TWexoStore::Open(Url);
    } catch (const EWexoStoreError &e) {
      refused = QString::fromUtf8(e.what());
    }
    QVERIFY2(refused.contains("Programmversion 9.2 oder neuer"), qPrintable(refused));
  }

  // Every till's errors in one place: written beside the user's work, pruned
  // by each workstation to its last rows, out of other workstations' hands,
  // and never a pause of the window while the server stalls.
  void everyTillsErrorsReachHeadOffice() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    Server.Psql(Db, "INSERT INTO error_reports (terminal_id, place, message, release) SELECT 'FILIALE-1', 'alt', 'x', "
                    "'0.9' FROM generate_series(1, 1100)");
    Server.Psql(Db, "INSERT INTO error_reports (at, terminal_id, place, message, release) VALUES (now() - interval "
                    "'40 days', 'FILIALE-2', 'abgelaufen', 'x', '0.9'), (now(), 'FILIALE-2', 'neu', 'y', '0.9')");
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    QVNInfo()->WriteLog("Test", "Zeile\nmit\tSteuerzeichen " + QString(3000, 'x'));
    QTRY_COMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM error_reports WHERE place = 'Test'"), QString("1"));
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM error_reports WHERE terminal_id = 'FILIALE-1'"), QString("1000"));
    QCOMPARE(Server.Psql(Db, "SELECT length(message) <= 2000 AND position(chr(10) in message) = 0 FROM error_reports "
                             "WHERE place = 'Test'"),
             QString("t"));
    QCOMPARE(Server.Psql(Db, "SELECT release FROM workstation_releases WHERE terminal_id = 'FILIALE-1'"),
             TWexoStore::Release());
    // Another workstation's recent row stays as it is; only what is past keeping may go.
    QVERIFY_THROWS_EXCEPTION(EWexoStoreError, w.dm->Store()->Exec("DELETE FROM error_reports WHERE place = 'neu'"));
    QVERIFY_THROWS_EXCEPTION(EWexoStoreError, w.dm->Store()->Exec("UPDATE error_reports SET message = 'z' WHERE place = 'neu'"));
    w.dm->Store()->Exec("DELETE FROM error_reports WHERE place = 'abgelaufen'");
    QCOMPARE(Server.Psql(Db, "SELECT string_agg(place, ',') FROM error_reports WHERE terminal_id = 'FILIALE-2'"), QString("neu"));
    // A table gone (or not writable for the role) is said once in the local log and stops nothing.
    const int toldBefore = LogLines("Fehler werden nicht in die gemeinsame Datenbank");
    Server.Psql(Db, "DROP TABLE error_reports CASCADE");
    QVNInfo()->WriteLog("Test", "ohne Tabelle");
    QTRY_COMPARE(LogLines("Fehler werden nicht in die gemeinsame Datenbank"), toldBefore + 1);
    // A server that stalls: the errors wait in the background, the window never stands still.
    proxy.SetSwallow(true);
    QElapsedTimer beat;
    qint64 longest = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { longest = qMax(longest, beat.restart()); });
    beat.start();
    tick.start(10);
    for (int i = 0; i < 20; ++i) {
      QVNInfo()->WriteLog("Stau", QString("Fehler %1").arg(i));
      QTest::qWait(25);
    }
    QTest::qWait(500);
    tick.stop();
    QVERIFY2(longest < 150, qPrintable(QString::number(longest)));
    QCOMPARE(LogLines("Fehler werden nicht in die gemeinsame Datenbank"), toldBefore + 1);
    proxy.SetSwallow(false);
  }

  // Whatever ends the window's session (a server restart, a dropped link, a
  // link gone for seconds), the window listens again on the new one: a
  // change made after it is back shows within two seconds.
  void aChangeAfterAReconnectShowsWithinTwoSeconds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Serverneustart") << "restart";
    QTest::newRow("Verbindung getrennt") << "drop";
    QTest::newRow("Verbindung weg und wieder da") << "kill";
  }
  void aChangeAfterAReconnectShowsWithinTwoSeconds() {
    QFETCH(QString, how);
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    auto proxy = std::make_unique<TTcpProxy>(Server.Port());
    const int port = proxy->Port();
    TWorkstation w(how == "restart" ? Url : Server.Url(Db, port));
    const int invoices = w.Value("INVO").toInt();
    const QString sessions = "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'wexo FILIALE-1'";
    QTRY_COMPARE(Server.Psql(Db, sessions), QString("1"));
    if (how == "restart") {
      QVERIFY(Server.Restart());
    } else if (how == "drop") {
      proxy->DropAll();
    } else {
      proxy.reset();
      // Gone for longer than a quiet reconnect: the window says so.
      QTRY_VERIFY_WITH_TIMEOUT(w.form->lblAufgabenHinweis->isVisible(), 8000);
      QVERIFY(w.form->lblAufgabenHinweis->Caption().startsWith(QString::fromUtf8("Keine Verbindung")));
      proxy = std::make_unique<TTcpProxy>(Server.Port(), 0, port);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Server.Psql(Db, sessions), QString("1"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(w.dm->StoreState().Online && !w.form->lblAufgabenHinweis->isVisible(), 20000);
    QTest::qWait(500);
    Server.Psql(Db, "INSERT INTO pending_work (kind, title) VALUES ('INVO', 'nach dem Wiederverbinden')");
    QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices + 1, 2000);
  }

  // A back office writing steadily does not hide a change from the window:
  // it shows within two seconds while the stream goes on.
  void aChangeShowsDuringASteadyStreamOfChanges() {
    TWorkstation w(Url);
    const int invoices = w.Value("INVO").toInt();
    {
      QSqlDatabase office = OtherProgram("buero", Server.Port(), Db);
      QVERIFY(office.open());
      QTimer stream;
      connect(&stream, &QTimer::timeout, this, [&] {
        QSqlQuery(office).exec("INSERT INTO pending_work (kind, title) VALUES ('SCAN', 'Strom')");
      });
      stream.start(50);
      QTest::qWait(1000);
      QVERIFY(QSqlQuery(office).exec("INSERT INTO pending_work (kind, title) VALUES ('INVO', 'mitten im Strom')"));
      QTRY_COMPARE_WITH_TIMEOUT(w.Value("INVO").toInt(), invoices + 1, 2000);
      QVERIFY(stream.isActive());
      stream.stop();
      office.close();
    }
    QSqlDatabase::removeDatabase("buero");
  }

  // Connecting again over a link that answers the login and then nothing
  // (an exhausted pooler): the window goes on painting and answering, and the
  // action that needs the server gives up after the stated limit.
  void aStalledLinkNeverStopsTheWindowAnswering() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    // The SSL request and the login pass; the driver's first statement does not.
    proxy.SetStallAfter(2);
    proxy.DropAll();
    QTest::qWait(100);
    QElapsedTimer beat, action;
    qint64 longest = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { longest = qMax(longest, beat.restart()); });
    beat.start();
    tick.start(10);
    action.start();
    w.form->acWEListeExecute();
    const qint64 took = action.elapsed();
    QTest::qWait(50); // the beat after the action tells how long it stood still
    tick.stop();
    QVERIFY2(longest < 150, qPrintable(QString::number(longest)));
    QVERIFY2(took < (TWexoConnection::ServerTimeoutSeconds + 2) * 1000, qPrintable(QString::number(took)));
    QVERIFY2(QVNMessages()->Shown.join('\n').contains("Keine Verbindung"), qPrintable(QVNMessages()->Shown.join('\n')));
    proxy.SetStallAfter(0);
    proxy.DropAll();
    QTRY_VERIFY_WITH_TIMEOUT(w.dm->StoreState().Online, 30000);
  }

  // A link that stops while a dialog's journal row is on its way: the row
  // may still land, so the user is told it is unclear, not that it failed.
  void aWriteWithoutAnswerIsSaidAsUnclear() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    proxy.SetSwallow(true);
    w.form->acWEListeExecute();
    const QString said = QVNMessages()->Shown.join('\n');
    QVERIFY2(said.contains("unklar") && !said.contains("Keine Verbindung zur"), qPrintable(said));
    proxy.SetSwallow(false);
    QTRY_VERIFY_WITH_TIMEOUT(w.dm->StoreState().Online, 30000);
  }

  // A quick-entry copy whose commit is held on its way and delivered late:
  // the user is told it is unclear, never that it failed, and the copy is
  // there at most once.
  void aCopyWhoseCommitGetsNoAnswerIsNotSaidFailed() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    TContexte entries;
    w.dm->LoadSchnellEinstiege(entries, true);
    QVERIFY(!entries.isEmpty());
    const int stored = Server.Psql(Db, "SELECT COUNT(*) FROM quick_entries").toInt();
    // The second copy shows how many requests a copy makes once its statements are prepared.
    w.dm->SchnellEinstiegKopieren(entries.first());
    const int start = proxy.Requests();
    w.dm->SchnellEinstiegKopieren(entries.first());
    const int perCopy = proxy.Requests() - start;
    proxy.HoldFrom(proxy.Requests() + perCopy); // the third copy's commit
    QVNGuard("TfrmWexoentree.acSECopyExecute", [&] { w.dm->SchnellEinstiegKopieren(entries.first()); });
    const QString said = QVNMessages()->Shown.join('\n');
    QVERIFY2(said.contains("unklar"), qPrintable(said));
    proxy.Release();
    // The late commit and the cancel request sent when the client gave up race
    // on the server: the copy lands or not, but never twice.
    QTest::qWait(2000);
    const int copies = Server.Psql(Db, "SELECT COUNT(*) FROM quick_entries").toInt() - stored;
    QVERIFY2(copies == 2 || copies == 3, qPrintable(QString::number(copies)));
  }

  // A read whose session ends under it goes again on a new session at once:
  // nothing is said, and the window stays online.
  void aReadWhoseSessionEndsIsSentAgainQuietly() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TTcpProxy proxy(Server.Port());
    TWorkstation w(Server.Url(Db, proxy.Port()));
    QTest::qWait(200);
    proxy.HoldFrom(proxy.Requests() + 1); // the read
    QThread *cut = QThread::create([&] {
      QThread::msleep(300);
      proxy.DropAll();
      QThread::msleep(100);
      proxy.Release();
    });
    cut->start();
    const TWexoOpenWork work = w.dm->Store()->Read(wpOpenWork).OpenWork;
    cut->wait();
    delete cut;
    QVERIFY(work.Count("INVO") > 0);
    QVERIFY(w.dm->StoreState().Online);
    QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
  }

  // A write that waits for a synchronous standby when its session is ended
  // (a fail-over, a server stop) is committed on the server already: the user
  // is told that it is unclear, never that it failed, and it is not sent again.
  void aWriteWhoseSessionEndsUnansweredIsSaidAsUnclear_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("Dialog") << false;
    QTest::newRow("Commit") << true;
  }
  void aWriteWhoseSessionEndsUnansweredIsSaidAsUnclear() {
    QFETCH(bool, inTransaction);
    TWorkstation w(Url);
    const QString count = inTransaction ? "SELECT COUNT(*) FROM quick_entries" : "SELECT COUNT(*) FROM operation_journal";
    const int before = Server.Psql(Db, count).toInt();
    Server.Psql("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'niemand'");
    Server.Psql("postgres", "SELECT pg_reload_conf()");
    QTest::qWait(500); // the window's session takes the setting in
    const auto back = qScopeGuard([&] {
      Server.Psql("postgres", "ALTER SYSTEM RESET synchronous_standby_names");
      Server.Psql("postgres", "SELECT pg_reload_conf()");
    });
    QThread *failOver = QThread::create([&] {
      QThread::msleep(1000);
      Server.Psql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
                              "'wexo FILIALE-1'");
    });
    failOver->start();
    if (inTransaction)
      QVNGuard("TfrmWexoentree.acSECopyExecute", [&] {
        w.dm->Store()->Transaction([&] {
          w.dm->Store()->Exec("INSERT INTO quick_entries (position, name, operation, arguments) VALUES (9, 'k', 'x', '')");
        });
      });
    else
      w.form->acWEListeExecute();
    failOver->wait();
    delete failOver;
    const QString said = QVNMessages()->Shown.join('\n');
    QVERIFY2(said.contains("unklar") && !said.contains("Keine Verbindung zur"), qPrintable(said));
    QCOMPARE(Server.Psql(Db, count).toInt(), before + 1);
  }

  // A start at the server's connection limit is a server out of reach for
  // the moment: it tries again and starts once a slot is free; said in
  // German when it gives up.
  void aStartAtTheConnectionLimitWaitsForASlot() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    std::atomic<bool> full{false};
    QThread *filler = QThread::create([&] {
      QStringList names;
      for (int i = 0; i < 100; ++i) {
        const QString name = QString("platzhalter-%1").arg(i);
        QSqlDatabase db = OtherProgram(name, Server.Port(), Db);
        names << name;
        if (!db.open())
          break;
      }
      full = true;
      QThread::msleep(1500);
      for (const QString &name : names)
        QSqlDatabase::removeDatabase(name);
    });
    filler->start();
    QTRY_VERIFY(full);
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<TWexoStore> store;
    try {
      store.reset(TWexoStore::Open(Url));
    } catch (const std::exception &e) {
      QFAIL(e.what());
    }
    QVERIFY2(waited.elapsed() > 500, qPrintable(QString::number(waited.elapsed())));
    filler->wait();
    delete filler;
    QVERIFY(store->Scalar("SELECT COUNT(*) FROM clients").toInt() > 0);
    QVERIFY(TWexoConnection::IsBusyRefusal("FATAL:  sorry, too many clients already"));
    QVERIFY(TWexoConnection::ConnectReason("FATAL:  sorry, too many clients already").startsWith("der Server nimmt keine"));
  }

  // A server that ends idle sessions: the next use connects again without
  // showing the window offline, and nothing is lost.
  void aServerEndingIdleSessionsNeverGreysTheWindow() {
    Server.Psql("postgres", QString("ALTER DATABASE %1 SET idle_session_timeout = '1s'").arg(Db));
    {
      TWorkstation w(Url);
      const QString journal = Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal");
      int grey = 0;
      QTimer sample;
      connect(&sample, &QTimer::timeout, this, [&] {
        if (!w.dm->StoreState().Online || w.form->vstAufgaben->Ghosted())
          ++grey;
      });
      sample.start(50);
      for (int i = 0; i < 3; ++i) {
        QTest::qWait(1500);
        w.form->acWEListeExecute();
      }
      QTest::qWait(2500); // the watch notices the ended session by itself too
      QCOMPARE(grey, 0);
      QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
      QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal").toInt(), journal.toInt() + 3);
    }
    Server.Psql("postgres", QString("ALTER DATABASE %1 RESET idle_session_timeout").arg(Db));
  }

  // Another session holds a table: the action is told "gesperrt" within the
  // limit, the window stays online, and no statement is left waiting on the server.
  void aLockedTableIsSaidAsLockedAndLeavesNothingWaiting_data() {
    QTest::addColumn<bool>("pooled");
    QTest::newRow("direkt") << false;
    QTest::newRow("hinter PgBouncer, Rolle ohne Grenzen") << true;
  }
  void aLockedTableIsSaidAsLockedAndLeavesNothingWaiting() {
    QFETCH(bool, pooled);
    TPgBouncer pooler(Server.Port(), "transaction", 2);
    if (pooled && !pooler.Ok())
      QSKIP(qPrintable(pooler.Error()));
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TWorkstation w(pooled ? QString("postgresql://wexo@127.0.0.1:%1/%2?pooling=transaction").arg(pooler.Port()).arg(Db)
                          : Url);
    const QString journal = Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal");
    {
      QSqlDatabase holder = OtherProgram("halter", Server.Port(), Db);
      QVERIFY(holder.open());
      QVERIFY(QSqlQuery(holder).exec("BEGIN"));
      QVERIFY(QSqlQuery(holder).exec("LOCK TABLE operation_journal IN ACCESS EXCLUSIVE MODE"));
      QElapsedTimer waited;
      waited.start();
      w.form->acWEListeExecute();
      QVERIFY2(waited.elapsed() < TWexoConnection::ServerTimeoutSeconds * 1000, qPrintable(QString::number(waited.elapsed())));
      const QString said = QVNMessages()->Shown.join('\n');
      QVERIFY2(said.contains("gesperrt") && !said.contains("Keine Verbindung"), qPrintable(said));
      QVERIFY(w.dm->StoreState().Online);
      QCOMPARE(Server.Psql("postgres", "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"),
               QString("0"));
      QVERIFY(QSqlQuery(holder).exec("ROLLBACK"));
      holder.close();
    }
    QSqlDatabase::removeDatabase("halter");
    QTest::qWait(200);
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal"), journal);
  }

  // A starter that stops inside the schema's creation (a frozen till) holds
  // its lock only for a stated time: the next start then does the work.
  void aStoppedFirstStarterDoesNotKeepTheOthersWaiting() {
    {
      QSqlDatabase stopped = OtherProgram("angehalten", Server.Port(), Db);
      QVERIFY(stopped.open());
      QVERIFY(QSqlQuery(stopped).exec("BEGIN"));
      // What a starter sends first, then nothing more.
      QVERIFY(QSqlQuery(stopped).exec(TWexoStore::SchemaLockStatement()));
      QElapsedTimer waited;
      waited.start();
      {
        std::unique_ptr<TWexoStore> store(TWexoStore::Open(Url));
        QCOMPARE(store->SchemaState().Version, TWexoStore::SchemaVersion);
      }
      QVERIFY2(waited.elapsed() < TWexoConnection::SchemaLockSeconds * 1000, qPrintable(QString::number(waited.elapsed())));
      stopped.close();
    }
    QSqlDatabase::removeDatabase("angehalten");
  }

  // Counters and due times hold whatever the server's settings and whatever
  // empties the table; a schema the user cannot see is named as the reason.
  void countersAndDueTimesHoldUnderOtherSettings() {
    Server.Psql("postgres", QString("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(Db));
    {
      TWorkstation w(Url);
      Server.Psql(Db, "INSERT INTO pending_work (kind, due_at, title) VALUES ('WDVO', '2026-12-08 23:05', 'spaet')");
      QCOMPARE(Server.Psql(Db, "SELECT due_at FROM pending_work WHERE title = 'spaet'"), QString("2026-12-08T23:05:00"));
      QVERIFY(w.Value("SCAN").toInt() > 0);
      Server.Psql(Db, "TRUNCATE pending_work");
      QCOMPARE(Server.Psql(Db, "SELECT COALESCE(SUM(open_count), 0) FROM pending_totals"), QString("0"));
      QCOMPARE(Server.Psql(Db, "SELECT COALESCE(SUM(open_count), 0) FROM pending_counts"), QString("0"));
      QTRY_COMPARE_WITH_TIMEOUT(w.Value("SCAN").toInt(), 0, 3000);
      // The check of the counters finds them exact, and a drifted one is told and logged.
      QCOMPARE(w.dm->Store()->CheckCounters("SCAN"), QString());
      Server.Psql(Db, "INSERT INTO pending_totals VALUES ('SCAN', 0, 9, 9, 5)");
      QVERIFY(w.dm->Store()->CheckCounters("SCAN").contains("stimmen nicht"));
      QFile log(Dir.filePath("errors.log"));
      QVERIFY(log.open(QIODevice::ReadOnly));
      QVERIFY(log.readAll().contains("Zählerprüfung"));
    }
    Server.Psql("postgres", QString("ALTER DATABASE %1 SET search_path = ''").arg(Db));
    QString refused;
    try {
      TWexoStore::Open(Url);
    } catch (const EWexoStoreError &e) {
      refused = QString::fromUtf8(e.what());
    }
    QVERIFY2(refused.contains("search_path") && !refused.contains(QString::fromUtf8("schreibgeschützt")),
             qPrintable(refused));
    Server.Psql("postgres", QString("ALTER DATABASE %1 RESET search_path").arg(Db));
    QCOMPARE(Server.Psql(Db, "SELECT COUNT(*) FROM clients"), QString("3")); // unchanged
  }

  // A primary with a synchronous standby: the primary stops, the standby is
  // promoted, and a window with both hosts in its address is usable again
  // within 10 seconds without a restart, with nothing it saved missing.
  // (Last: the primary comes back as a server of its own.)
  void zzAStandbyTakesOverWithinSeconds() {
    { std::unique_ptr<TWexoStore> created(TWexoStore::Open(Url)); }
    TPgServer standby(&Server);
    if (!standby.Ok())
      QSKIP(qPrintable(standby.Error()));
    Server.Psql("postgres", "ALTER SYSTEM SET synchronous_standby_names = '*'");
    Server.Psql("postgres", "SELECT pg_reload_conf()");
    QTRY_COMPARE_WITH_TIMEOUT(Server.Psql("postgres", "SELECT sync_state FROM pg_stat_replication"), QString("sync"), 10000);
    const QString address = QString("postgresql://wexo@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write")
                                .arg(Server.Port())
                                .arg(standby.Port())
                                .arg(Db);
    const auto primaryBack = qScopeGuard([&] {
      Server.Start();
      Server.Psql("postgres", "ALTER SYSTEM RESET synchronous_standby_names");
      Server.Psql("postgres", "SELECT pg_reload_conf()");
    });
    TWorkstation w(address);
    w.form->acWEListeExecute();
    QVERIFY2(QVNMessages()->Shown.isEmpty(), qPrintable(QVNMessages()->Shown.join('\n')));
    const int saved = Server.Psql(Db, "SELECT COUNT(*) FROM operation_journal").toInt();
    QVERIFY(Server.Stop());
    QVERIFY(standby.Promote());
    QElapsedTimer back;
    back.start();
    // The user goes on working; each try that fails says so, and the window finds the new primary by itself.
    while (back.elapsed() < 10000) {
      QVNMessages()->Shown.clear();
      w.form->acWEListeExecute();
      if (QVNMessages()->Shown.isEmpty())
        break;
      QVERIFY2(QVNMessages()->Shown.join('\n').contains("Keine Verbindung"), qPrintable(QVNMessages()->Shown.join('\n')));
      QTest::qWait(500);
    }
    QVERIFY2(back.elapsed() < 10000, qPrintable(QString::number(back.elapsed())));
    QVERIFY(w.dm->StoreState().Online);
    QCOMPARE(standby.Psql(Db, "SELECT COUNT(*) FROM operation_journal").toInt(), saved + 1);
  }

private:
  // How often the error log names this text.
  int LogLines(const QString &text) {
    QFile log(Dir.filePath("errors.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).count(text) : 0;
  }

  // An empty count shows as no number in the task list.
  int OpenRows(const QString &kind) {
    return Server.Psql(Db, QString("SELECT COUNT(*) FROM pending_work WHERE kind = '%1' AND done = 0").arg(kind)).toInt();
  }

  TPgServer Server;
  QTemporaryDir Dir;
  int Counter = 0;
  QString Db, Url;
};

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
