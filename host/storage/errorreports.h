#pragma once
// Every registered error also goes to the shared database (error_reports),
// with the workstation's release recorded at each start (workstation_releases):
// head office sees what every till ran into. Written by a thread of its own
// on a session of its own, so a slow or lost server never delays the user's
// action: lines wait in a bounded queue and are dropped after a bounded wait.
// The local error log keeps every line, as it always did.
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class TWexoConnection;

class TWexoErrorReports {
public:
  // Lines waiting beyond this are dropped, oldest first.
  static constexpr int MaxQueued = 200;
  // Rows kept per workstation, and for how long.
  static constexpr int KeepRows = 1000;
  static constexpr int KeepDays = 30;
  // A message longer than this is cut.
  static constexpr int MaxMessage = 2000;
  // The limit on each of the thread's waits for the server.
  static constexpr int WaitSeconds = 2;

  // Starts the thread on a session to the server `connection` is connected
  // to, and records this start (workstation, release, time).
  TWexoErrorReports(const TWexoConnection &connection, const QString &terminal);
  ~TWexoErrorReports();
  void Report(const QString &where, const QString &message);
  // Lines written to the server so far (tests).
  int Written() const;

private:
  struct TLine {
    QDateTime At;
    QString Where;
    QString Message;
  };
  void Run();
  bool WriteBatch(const std::deque<TLine> &lines, QString &failure);
  void CloseSession();

  QString FOptions, FPassword, FTerminal, FName;
  mutable std::mutex FMutex;
  std::condition_variable FWake, FStopped;
  bool FDone = false;
  int FSocket = -1;          // the session's socket, to cut a stuck write
  QElapsedTimer FBusySince;  // while a batch is on its way
  std::deque<TLine> FQueue;
  bool FStop = false;
  bool FStartRecorded = false;
  int FWritten = 0;
  bool FToldFailure = false;
  std::thread FThread;
};
