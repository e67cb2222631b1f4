#include "storage/errorreports.h"

#include "framework/qvnframework.h"
#include "storage/nativeclient.h"
#include "storage/wexoconnection.h"
#include "storage/wexostore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <sys/socket.h>

namespace {
// The place under which this writer's own troubles are logged: not sent again.
const char *const kPlace = "Zentrales Fehlerprotokoll";
constexpr int kBatch = 50;
} // namespace

TWexoErrorReports::TWexoErrorReports(const TWexoConnection &connection, const QString &terminal)
    : FOptions(connection.DriverOptions()), FPassword(connection.Password()), FTerminal(terminal),
      FName(QStringLiteral("wexo-fehler-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  // Connecting waits no longer than any other wait of this writer.
  static const QRegularExpression timeout(QStringLiteral("connect_timeout='[0-9]+'"));
  FOptions.replace(timeout, QStringLiteral("connect_timeout='%1'").arg(WaitSeconds));
  // Named apart in pg_stat_activity, so it is not taken for the till's own session.
  static const QRegularExpression name(QStringLiteral("application_name='wexo "));
  FOptions.replace(name, QStringLiteral("application_name='wexo-fehler "));
  FThread = std::thread([this] { Run(); });
}

TWexoErrorReports::~TWexoErrorReports() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  // A statement stuck on a link that swallows everything is cut, so the
  // program's end never waits for it.
  std::unique_lock lock(FMutex);
  if (!FStopped.wait_for(lock, std::chrono::milliseconds(500), [this] { return FDone; }) && FSocket >= 0)
    ::shutdown(FSocket, SHUT_RDWR);
  lock.unlock();
  FThread.join();
}

void TWexoErrorReports::Report(const QString &where, const QString &message) {
  if (where == QLatin1String(kPlace))
    return;
  std::lock_guard lock(FMutex);
  FQueue.push_back({QDateTime::currentDateTime(), QVNEscapeLogField(where).left(200),
                    QVNEscapeLogField(message).left(MaxMessage)});
  while (int(FQueue.size()) > MaxQueued)
    FQueue.pop_front();
  // A write that waits past its limit is cut: the lines behind it go on.
  if (FSocket >= 0 && FBusySince.isValid() && FBusySince.elapsed() > 2000 * WaitSeconds)
    ::shutdown(FSocket, SHUT_RDWR);
  FWake.notify_one();
}

int TWexoErrorReports::Written() const {
  std::lock_guard lock(FMutex);
  return FWritten;
}

void TWexoErrorReports::Run() {
  std::unique_lock lock(FMutex);
  while (true) {
    FWake.wait(lock, [this] { return FStop || !FQueue.empty() || !FStartRecorded; });
    if (FStop)
      break; // what is left is in the local log
    std::deque<TLine> batch;
    while (!FQueue.empty() && batch.size() < size_t(kBatch)) {
      batch.push_back(FQueue.front());
      FQueue.pop_front();
    }
    FBusySince.start();
    lock.unlock();
    QString failure;
    const bool written = WriteBatch(batch, failure);
    lock.lock();
    FBusySince.invalidate();
    if (written) {
      FWritten += int(batch.size());
      // Errors are rare: the session is held only while there are lines to write.
      if (FQueue.empty())
        CloseSession();
      continue;
    }
    // Said once in the local log; the lines of this batch are dropped, and
    // the next try comes after a pause.
    if (!std::exchange(FToldFailure, true) && QCoreApplication::instance())
      QMetaObject::invokeMethod(QCoreApplication::instance(), [failure] {
        QVNInfo()->WriteLog(QString::fromUtf8(kPlace),
                            QStringLiteral("Fehler werden nicht in die gemeinsame Datenbank geschrieben (%1); das "
                                           "lokale Fehlerprotokoll enthält sie weiter.")
                                .arg(failure));
      });
    FWake.wait_for(lock, std::chrono::seconds(5), [this] { return FStop; });
  }
  FDone = true;
  CloseSession();
  lock.unlock();
  FStopped.notify_all();
  QSqlDatabase::removeDatabase(FName);
}

// Called with FMutex held: the socket is forgotten before it closes, so a
// cut never meets a socket number that was given out anew.
void TWexoErrorReports::CloseSession() {
  FSocket = -1;
  QSqlDatabase db = QSqlDatabase::database(FName, false);
  if (db.isValid())
    db.close();
}

bool TWexoErrorReports::WriteBatch(const std::deque<TLine> &lines, QString &failure) {
  QSqlDatabase db = QSqlDatabase::contains(FName) ? QSqlDatabase::database(FName, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
  if (!db.isOpen()) {
    db.setConnectOptions(FOptions);
    db.setPassword(FPassword);
    if (!db.open()) {
      failure = db.lastError().text().simplified();
      return false;
    }
    std::lock_guard lock(FMutex);
    FSocket = WexoNative::PgSocket(db);
  }
  QSqlQuery q(db);
  auto run = [&](const QString &sql, const QVariantList &values = {}) {
    bool done = false;
    if (values.isEmpty()) { // SET cannot be prepared
      done = q.exec(sql);
    } else {
      q.prepare(sql);
      for (const QVariant &v : values)
        q.addBindValue(v);
      done = q.exec();
    }
    if (done)
      return true;
    failure = q.lastError().text().simplified();
    return false;
  };
  const QString release = TWexoStore::Release();
  bool ok = db.transaction() &&
            run(QStringLiteral("SET LOCAL statement_timeout = %1").arg(WaitSeconds * 1000)) &&
            run(QStringLiteral("SET LOCAL lock_timeout = %1").arg(WaitSeconds * 1000));
  if (ok && !FStartRecorded)
    ok = run(QStringLiteral("INSERT INTO workstation_releases (terminal_id, release, last_start) VALUES (?, ?, now()) "
                            "ON CONFLICT (terminal_id) DO UPDATE SET release = excluded.release, last_start = "
                            "excluded.last_start"),
             {FTerminal, release});
  for (const TLine &line : lines)
    ok = ok && run(QStringLiteral("INSERT INTO error_reports (at, terminal_id, place, message, release) VALUES (?, ?, "
                                  "?, ?, ?)"),
                   {line.At, FTerminal, line.Where, line.Message, release});
  // The table keeps each workstation's last rows: this one prunes its own
  // (one step along the index of its rows).
  if (ok)
    ok = run(QStringLiteral("DELETE FROM error_reports WHERE terminal_id = ? AND (at < now() - interval '%1 days' OR "
                            "id < COALESCE((SELECT id FROM error_reports WHERE terminal_id = ? ORDER BY id DESC "
                            "OFFSET %2 LIMIT 1), 0))")
                 .arg(KeepDays)
                 .arg(KeepRows - 1),
             {FTerminal, FTerminal});
  if (ok && db.commit()) {
    FStartRecorded = true;
    return true;
  }
  if (failure.isEmpty())
    failure = db.lastError().text().simplified();
  db.rollback();
  // The next try makes a new session: this one may have been ended by the server or cut after a stall.
  std::lock_guard lock(FMutex);
  CloseSession();
  return false;
}
