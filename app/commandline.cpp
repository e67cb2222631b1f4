/*
 * Describes the program's options once and uses that one list both for the help text and for Qt's
 * parser. Two passes read the command line. WexoAnswerWithoutWindow runs before any application
 * object exists and ignores parse errors: it answers --help and --version and flags the
 * administrator's tasks. WexoCheckCommandLine runs after Qt has removed its own options. It turns
 * an unknown option or a stray argument into exit code 2 with a message, and otherwise falls back
 * to the first pass, so both share one decision.
 */
#include "commandline.h"

#include <QCommandLineParser>

namespace {
// Names are stored without dashes; a one-letter name is shown and parsed as "-x", a longer one as
// "--name". Text is a UTF-8 literal.
struct TOption {
  QStringList Names;
  const char *Text;
};

// Built once on first use; its order is the order of the help listing.
const QList<TOption> &Options() {
  static const QList<TOption> options = {
      {{"h", "help"}, "Zeigt diese Hilfe an."},
      {{"v", "version"}, "Zeigt die Programmversion an."},
      {{"pruefen"}, "Prüft die Einrichtung dieses Arbeitsplatzes (Einstellungen, Verbindung, Verschlüsselung, "
                    "Verbindungspool, Schema, Schreibrecht, Antwortzeit) ohne Fenster. Rückgabewert 0, wenn er "
                    "arbeiten kann, sonst 1."},
      {{"schema-umstellen"}, "Führt ausstehende Schemaschritte aus, auch solche, nach denen ältere Programmversionen "
                             "nicht mehr mit der Datenbank arbeiten; sagt vorher, was sich ändert, und fragt nach."},
      {{"ja"}, "Mit --schema-umstellen: ohne Nachfrage ausführen."},
      {{"rechnung"}, "Öffnet gleich „Rechnung bearbeiten“ und beendet das Programm danach."},
      {{"gutschrift"}, "Öffnet gleich „Gutschrift bearbeiten“ und beendet das Programm danach."},
      {{"inventurzaehlung"}, "Öffnet gleich die Inventurzählung und beendet das Programm danach."},
      {{"schnellsuche"}, "Öffnet gleich die Schnellsuche und beendet das Programm danach."}};
  return options;
}

QString HelpText() {
  QString text = QStringLiteral("Aufruf: wexo [Option]\n"
                                "Artikelverwaltung: das Einstiegsfenster der Warenwirtschaft.\n\nOptionen:\n");
  for (const TOption &o : Options()) {
    QStringList names;
    for (const QString &n : o.Names)
      names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    // Wrapped to a terminal's width, continued under the text's start.
    QStringList lines{QString()};
    // A word goes on the current line unless the line is non-empty and its length plus the word's
    // length is 54 or more. With the joining space, no line grows past 54 characters, but a single
    // longer word still stands alone. Example: a 50-character line and a 4-letter word give 54, so
    // the word starts a new line.
    for (const QString &word : QString::fromUtf8(o.Text).split(QLatin1Char(' '))) {
      if (!lines.last().isEmpty() && lines.last().size() + word.size() >= 54)
        lines << QString();
      lines.last() += (lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The names are padded to 22 columns after a two-space indent. Continuation lines are
    // therefore indented 24 spaces to sit under the text. A longer name list is not cut, so its
    // text just starts later.
    text += QStringLiteral("  %1%2\n").arg(names.join(QStringLiteral(", ")).leftJustified(22),
                                          lines.join(QStringLiteral("\n") + QString(24, QLatin1Char(' '))));
  }
  text += QStringLiteral(
      "\nEinstellungen stehen in ~/.config/wexo/wexo.conf (des Benutzers) und /etc/xdg/wexo/wexo.conf (des\n"
      "Systems), je eine Zeile „name = wert“; Umgebungsvariablen gehen beiden vor:\n"
      "  WEXO_DATABASE     database     Datenbank (SQLite-Datei oder PostgreSQL-Adresse)\n"
      "  WEXO_TERMINAL_ID  terminal_id  Arbeitsplatz (sonst der Rechnername)\n"
      "  WEXO_ERROR_LOG    error_log    Fehlerprotokoll\n"
      "  WEXO_DIALOGS      dialogs      „auto“: Dialoge kehren sofort zurück\n"
      "Bei einem fehlgeschlagenen Direktstart endet das Programm mit dem Rückgabewert 1.\n");
  return text;
}

// The options are added before parsing, so each caller passes a fresh parser. It returns false
// when parsing failed, for example on an unknown option.
bool Parse(QCommandLineParser &parser, const QStringList &arguments) {
  for (const TOption &o : Options())
    parser.addOption(QCommandLineOption(o.Names, QString::fromUtf8(o.Text)));
  return parser.parse(arguments);
}
} // namespace

// Parse's result is ignored here; rejecting the command line is left to WexoCheckCommandLine.
// Precedence is help, version, pruefen, then schema-umstellen, and the default answer has Start
// true.
TWexoCommandLine WexoAnswerWithoutWindow(const QStringList &arguments) {
  QCommandLineParser parser;
  Parse(parser, arguments);
  TWexoCommandLine answer;
  if (parser.isSet(QStringLiteral("help"))) {
    // Start is false, so main prints Output and ends with exit code 0.
    answer = {false, 0, HelpText()};
  } else if (parser.isSet(QStringLiteral("version"))) {
    answer = {false, 0, QStringLiteral("wexo (Artikelverwaltung) %1\n").arg(QStringLiteral(WEXO_VERSION))};
  } else if (parser.isSet(QStringLiteral("pruefen"))) {
    answer.CheckSetUp = true;
  } else if (parser.isSet(QStringLiteral("schema-umstellen"))) {
    answer.ChangeSchema = true;
    // --ja counts only together with --schema-umstellen; on its own it changes nothing.
    answer.Confirmed = parser.isSet(QStringLiteral("ja"));
  }
  return answer;
}

TWexoCommandLine WexoCheckCommandLine(const QStringList &arguments) {
  QCommandLineParser parser;
  const bool known = Parse(parser, arguments);
  QString wrong;
  // Only the first unknown name is reported; its dash is restored by length, so "x" becomes "-x"
  // and "foo" becomes "--foo".
  if (!known && !parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    wrong = QStringLiteral("Unbekannte Option „%1%2“.").arg(name.size() == 1 ? "-" : "--", name);
  } else if (!known) {
    wrong = QStringLiteral("Die Befehlszeile ist nicht lesbar: %1.").arg(parser.errorText());
  } else if (!parser.positionalArguments().isEmpty()) {
    wrong = QStringLiteral("Unerwartetes Argument „%1“.").arg(parser.positionalArguments().first());
  }
  if (wrong.isEmpty())
    return WexoAnswerWithoutWindow(arguments);
  // Exit code 2 makes main write the message to standard error.
  return {false, 2, wrong + QStringLiteral(" „wexo --help“ zeigt die Optionen.\n")};
}
