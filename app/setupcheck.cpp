/*
 * Runs the two administrator tasks that need no window, appending their text to the caller's
 * report. WexoCheckSetUp validates the settings and terminal ID first. It then asks
 * TWexoStore::Diagnose about the database and writes one aligned "label: value" line per finding,
 * ending with an "Ergebnis" line; it returns 0 or 1. WexoChangeSchema first does a dry run of
 * AdministerSchema to get a plan and shows it. It asks on the terminal unless confirmed, and only
 * then runs AdministerSchema for real.
 */
#include "setupcheck.h"

#include "framework/qvnconfig.h"
#include "framework/qvnframework.h"
#include "storage/wexostore.h"

#include <cstdio>
#include <unistd.h>

namespace {
// The label and its colon are padded on the right to 18 columns, so values line up. For example,
// "Server:" (7 characters) gets 11 spaces before its value.
QString Line(const QString &what, const QString &value) {
  return QStringLiteral("%1 %2\n").arg(what + QLatin1Char(':'), -18).arg(value);
}
} // namespace

int WexoCheckSetUp(QString &report) {
  QString problem;
  // A failed settings or terminal-ID check becomes the problem. The workstation line is still
  // written, but the database section is skipped.
  try {
    QVNConfig::Check();
    QVNCheckTerminalID();
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  }
  report += Line(QStringLiteral("Arbeitsplatz"), QVNInfoTerminalID());
  if (problem.isEmpty()) {
    const TWexoDiagnosis d = TWexoStore::Diagnose(QString());
    report += Line(QStringLiteral("Datenbank"), d.Location);
    const QString source = QVNConfig::SourceOf("WEXO_DATABASE");
    // Source precedence: a non-blank environment variable, then the place the settings name,
    // otherwise "Vorgabe". A variable holding only spaces counts as unset.
    report += Line(QStringLiteral("Angabe aus"), !qEnvironmentVariable("WEXO_DATABASE").trimmed().isEmpty()
                                                     ? QStringLiteral("Umgebungsvariable WEXO_DATABASE")
                                                 : source.isEmpty() ? QStringLiteral("Vorgabe")
                                                                    : source);
    // Diagnose's own problem decides the result, even when the server lines below are still
    // written.
    problem = d.Problem;
    // The server details appear only when a server version was obtained.
    if (!d.ServerVersion.isEmpty()) {
      report += Line(QStringLiteral("Server"), d.ServerVersion);
      // Encryption and pooler apply only to PostgreSQL.
      if (d.Postgres) {
        report += Line(QStringLiteral("Verschlüsselung"),
                       !d.Tls ? QStringLiteral("keine (sslmode=%1)").arg(d.SslMode)
                              : QStringLiteral("TLS %1, Zertifikat %2 (sslmode=%3)")
                                    .arg(d.TlsProtocol, d.TlsVerified ? QStringLiteral("geprüft")
                                                                      : QStringLiteral("nicht geprüft"),
                                         d.SslMode));
        report += Line(QStringLiteral("Verbindungspool"),
                       d.PoolerFound        ? QStringLiteral("erkannt, Transaktionsmodus (in der Angabe fehlt „pooling=transaction“)")
                       : d.Pooling.isEmpty() ? QStringLiteral("keiner")
                                             : QStringLiteral("pooling=%1").arg(d.Pooling));
      }
      // Schema version 0 means no schema has been created yet.
      report += Line(QStringLiteral("Schemaversion"),
                     d.SchemaVersion == 0 ? QStringLiteral("noch keine (der erste Start legt sie an); dieses Programm: %1")
                                                .arg(TWexoStore::SchemaVersion)
                                          : QStringLiteral("%1, Programme arbeiten ab %2; dieses Programm: %3")
                                                .arg(d.SchemaVersion)
                                                .arg(d.WorksFrom)
                                                .arg(TWexoStore::SchemaVersion));
      report += Line(QStringLiteral("Schreibrecht"),
                     d.Writable ? QStringLiteral("ja") : QStringLiteral("nein (%1)").arg(d.ReadOnlyReason));
      // Formatted with the default locale and two decimals.
      report += Line(QStringLiteral("Antwortzeit"), QStringLiteral("%1 ms").arg(QLocale().toString(d.RoundTripMs, 'f', 2)));
    }
  }
  report += Line(QStringLiteral("Ergebnis"), problem.isEmpty() ? QStringLiteral("Dieser Arbeitsplatz kann arbeiten.")
                                                               : QStringLiteral("Nicht arbeitsfähig: ") + problem);
  return problem.isEmpty() ? 0 : 1;
}

int WexoChangeSchema(bool confirmed, QString &report) {
  try {
    QVNConfig::Check();
  } catch (const std::exception &e) {
    report += QString::fromUtf8(e.what()) + QLatin1Char('\n');
    return 1;
  }
  // The same setting the window uses for its database.
  const QString location = QVNConfig::Value("WEXO_DATABASE");
  QString plan;
  const int planned = TWexoStore::AdministerSchema(location, false, plan);
  // A failing dry run, or a plan containing "kein Schritt aus", ends here with the plan as the
  // report and no question.
  if (planned != 0 || plan.contains(QStringLiteral("kein Schritt aus"))) {
    report += plan;
    return planned;
  }
  // The dry run's closing "Nichts geändert." line is dropped so it is not shown above the
  // question.
  plan.remove(QStringLiteral("Nichts geändert.\n"));
  if (!confirmed) {
    // Printed directly rather than into the report, so the plan appears before the prompt.
    std::fputs(plan.toLocal8Bit().constData(), stdout);
    // When standard input is not a terminal, nothing can be asked, so nothing is changed and the
    // code is 0.
    if (!::isatty(STDIN_FILENO)) {
      report += QStringLiteral("Ohne --ja und ohne Terminal wird nichts geändert.\n");
      return 0;
    }
    // The prompt has no newline, so it is flushed before fgets blocks.
    std::fputs("Jetzt ausführen? [j/N] ", stdout);
    std::fflush(stdout);
    char answer[16] = {};
    // Only an answer starting with 'j' or 'J' proceeds; end of input or any other answer leaves
    // the schema unchanged.
    if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'j' && answer[0] != 'J')) {
      report += QStringLiteral("Nichts geändert.\n");
      return 0;
    }
  }
  // The real run appends its own text to the report, and its return code is the result.
  return TWexoStore::AdministerSchema(location, true, report);
}
