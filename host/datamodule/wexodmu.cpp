/*
 * Implements Twexodm, the data module between the program window and the store. It opens with the
 * store, reads parameters and settings, follows the connection's signals and runs every business
 * operation through Operation. Operation checks permissions and writes a journal row, then opens
 * the operation's own dialog or ShowStandInDialog. The Operations table maps each operation name
 * to its German title and, for most, to a runner that rebuilds the call from the journaled
 * argument text; quick entries replay their targets this way. After a start from the local copy,
 * FAwaitingServer stays set until the first usable connection, when TakeServerSettings reloads
 * parameters, permissions and the client. Quick entries fall back to the last successful read and
 * change only while still as loaded.
 */
#include "datamodule/wexodmu.h"
#include "datamodule/schnelleinstiegdatei.h"
#include "datamodule/wexodialogs.h"
#include "storage/wexostore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QHash>
#include <optional>
#include <stdexcept>

#include "framework/qvnmessage.h"
#include "storage/errorreports.h"

// Global pointer to the module; the destructor clears it only when it still points at this
// instance.
Twexodm *wexodm = nullptr;

// Journal text of a flag; ParseBool reads exactly these two words back.
QString BoolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

namespace {
// Journal text of a key pair. Example: {12, 0} gives "12:0".
QString PairText(const TIntPair &p) { return QStringLiteral("%1:%2").arg(p.Key1).arg(p.Key2); }

// Turns a missing store into an exception, so callers can chain Require(FStore)-> and the error
// surfaces as one German message.
const TWexoStore *Require(const TWexoStore *store) {
  if (!store)
    throw std::runtime_error("Keine Datenbank geöffnet.");
  return store;
}

// Accepts only "true" and "false" in lower case. Anything else throws, including the empty string
// that a missing argument gives.
bool ParseBool(const QString &s) {
  if (s == QLatin1String("true"))
    return true;
  if (s == QLatin1String("false"))
    return false;
  throw std::invalid_argument(QStringLiteral("„%1“ ist kein Wahrheitswert.").arg(s).toStdString());
}

// Accepts a decimal int within lo..hi inclusive. Example: ParseInt("2", 1, 3) gives 2, while "4"
// or "x" throws.
int ParseInt(const QString &s, int lo, int hi) {
  bool ok = false;
  const int v = s.toInt(&ok);
  if (!ok || v < lo || v > hi)
    throw std::invalid_argument(QStringLiteral("„%1“ ist kein gültiger Wert.").arg(s).toStdString());
  return v;
}

using Runner = std::function<void(Twexodm *, const QStringList &)>;
// One record per operation of the data module: the German title of its
// dialog and, for the dialogs the window or a quick entry opens, how it runs
// from the arguments it journals ("false,true"), so that what a caller names
// and what the journal then holds cannot differ.
struct TOperationRecord {
  QString Title;
  // Null where the operation cannot be run from arguments; Run throws for those.
  Runner Run;
};
const QHash<QString, TOperationRecord> &Operations() {
  // Built once on first call and never changed. Keys are the operation names Operation journals;
  // Run looks runners up here and DialogTitle looks up titles. Runners read arguments in the order
  // their methods journal them, through ParseBool and ParseInt, which throw on anything else.
  // Entries with a null runner have a title but cannot be run by name. LieferungUebersicht reads
  // only its second field and passes an empty selection. Gutschriftsanforderung ignores its
  // arguments and passes empty pairs and two false flags.
  static const QHash<QString, TOperationRecord> operations = {
      {"SBArtikelBekannt", {"Vorgangsvorlage - Artikelnummer bekannt", [](Twexodm *d, const QStringList &) { d->SBArtikelBekannt(); }}},
      {"SB_LoH_Bekannt", {"Vorgangsvorlage - Lieferant oder Hersteller bekannt", [](Twexodm *d, const QStringList &a) { d->SB_LoH_Bekannt(ParseBool(a.value(0)), ParseBool(a.value(1))); }}},
      {"SBVorlagenListe", {"Vorgangsvorlagen bearbeiten / löschen", [](Twexodm *d, const QStringList &) { d->SBVorlagenListe(); }}},
      {"SBUebersicht", {"Vorgangsvorlagen in Disposition überführen", [](Twexodm *d, const QStringList &) { d->SBUebersicht(); }}},
      {"StammNachLieferant", {"Stammdaten nach Lieferant", [](Twexodm *d, const QStringList &a) { d->StammNachLieferant(TKatArtCloseAction(ParseInt(a.value(0), 1, 3))); }}},
      {"StammSuchen", {"Stammdaten suchen", [](Twexodm *d, const QStringList &a) { d->StammSuchen(TKatArtCloseAction(ParseInt(a.value(0), 1, 3))); }}},
      {"DIArtikelBekannt", {"Disposition - Artikelnummer bekannt", [](Twexodm *d, const QStringList &) { d->DIArtikelBekannt(); }}},
      {"DIHerstellerBekannt", {"Disposition - Hersteller bekannt", [](Twexodm *d, const QStringList &a) { d->DIHerstellerBekannt(ParseBool(a.value(0))); }}},
      {"DILieferantBekannt", {"Disposition - Lieferant bekannt", [](Twexodm *d, const QStringList &a) { d->DILieferantBekannt(ParseBool(a.value(0))); }}},
      {"DIUebersicht", {"Dispositionen über Liste erfassen", [](Twexodm *d, const QStringList &) { d->DIUebersicht(); }}},
      {"DIDispositionenliste", {"Liste offener Dispositionen", [](Twexodm *d, const QStringList &a) { d->DIDispositionenliste(ParseBool(a.value(0))); }}},
      {"DIAuftrNrBekannt", {"Dispo-Auftragsnr. bekannt", [](Twexodm *d, const QStringList &) { d->DIAuftrNrBekannt(); }}},
      {"ORDERUebersicht", {"Elektronische Bestellungen", [](Twexodm *d, const QStringList &) { d->ORDERUebersicht(); }}},
      {"WAArtikelBekannt", {"Warenannahme - Artikel bekannt", [](Twexodm *d, const QStringList &) { d->WAArtikelBekannt(); }}},
      {"WAHerstellerBekannt", {"Warenannahme - Hersteller bekannt", [](Twexodm *d, const QStringList &) { d->WAHerstellerBekannt(); }}},
      {"WAUebersicht", {"Warenannahme aus Artikelübersicht", [](Twexodm *d, const QStringList &) { d->WAUebersicht(); }}},
      {"WAListe", {"Liste Warenannahmen", [](Twexodm *d, const QStringList &) { d->WAListe(); }}},
      {"WAAuftrNrBekannt", {"Warenannahme - Auftragsnummer bekannt", [](Twexodm *d, const QStringList &) { d->WAAuftrNrBekannt(); }}},
      {"WTArtikelBekannt", {"Warenauszeichnung - Artikel bekannt", [](Twexodm *d, const QStringList &) { d->WTArtikelBekannt(); }}},
      {"WTHerstellerBekannt", {"Warenauszeichnung - Hersteller bekannt", [](Twexodm *d, const QStringList &) { d->WTHerstellerBekannt(); }}},
      {"WTUebersicht", {"Warenauszeichnung aus Artikelübersicht", [](Twexodm *d, const QStringList &) { d->WTUebersicht(); }}},
      {"WTListe", {"Liste Warenauszeichnungen", [](Twexodm *d, const QStringList &) { d->WTListe(); }}},
      {"WTVorgIdBekannt", {"Warenauszeichnung über Barcode", [](Twexodm *d, const QStringList &) { d->WTVorgIdBekannt(); }}},
      {"WEArtikelBekannt", {"Wareneingang - Artikelnummer bekannt", [](Twexodm *d, const QStringList &a) { d->WEArtikelBekannt(ParseBool(a.value(0))); }}},
      {"WEVorgIdBekannt", {"Wareneingangskorrektur - Vorgangs ID bekannt", [](Twexodm *d, const QStringList &) { d->WEVorgIdBekannt(); }}},
      {"WEHerstellerBekannt", {"Wareneingang - Hersteller bekannt", [](Twexodm *d, const QStringList &a) { d->WEHerstellerBekannt(ParseBool(a.value(0))); }}},
      {"WEAuftragsNrBekannt", {"Wareneingang - Auftragsnummer bekannt", [](Twexodm *d, const QStringList &) { d->WEAuftragsNrBekannt(); }}},
      {"WELieferantBekannt", {"Wareneingang - Lieferant bekannt", [](Twexodm *d, const QStringList &a) { d->WELieferantBekannt(ParseBool(a.value(0))); }}},
      {"WEUebersicht", {"Wareneingang aus offener Disposition", [](Twexodm *d, const QStringList &) { d->WEUebersicht(); }}},
      {"WEListe", {"Liste Wareneingänge", [](Twexodm *d, const QStringList &) { d->WEListe(); }}},
      {"LieferungUebersicht", {"Warenannahme / DESADV Übersicht", [](Twexodm *d, const QStringList &a) { d->LieferungUebersicht({}, ParseBool(a.value(1))); }}},
      {"ArtinfoUebersicht", {"Artikelübersicht und Einzelanzeige", [](Twexodm *d, const QStringList &) { d->ArtinfoUebersicht(); }}},
      {"ArtinfoArtikelBekannt", {"Artikelinformation - Artikelnummer bekannt", [](Twexodm *d, const QStringList &) { d->ArtinfoArtikelBekannt(); }}},
      {"ArtinfoAllgBewListe", {"Allgemeine Bewegungsliste", [](Twexodm *d, const QStringList &) { d->ArtinfoAllgBewListe(); }}},
      {"ArtinfoInventurzaehlung", {"Inventurzählung", [](Twexodm *d, const QStringList &) { d->ArtinfoInventurzaehlung(); }}},
      {"ArtinfoKata2Wexo", {"Katalogdatenübernahme", [](Twexodm *d, const QStringList &) { d->ArtinfoKata2Wexo(); }}},
      {"ArtinfoSSC2Wexo", {"SSC-Datenübernahme", [](Twexodm *d, const QStringList &) { d->ArtinfoSSC2Wexo(); }}},
      {"ArtinfoBez_Herst_ArtNr", {"Schnellsuche (u.a. GTIN)", [](Twexodm *d, const QStringList &) { d->ArtinfoBez_Herst_ArtNr(); }}},
      {"FAEinzelRM", {"Filialaustausch einzeln rückmelden", [](Twexodm *d, const QStringList &) { d->FAEinzelRM(); }}},
      {"FAArtikelBekannt", {"Rückmeldung mit Barcode bekannt", [](Twexodm *d, const QStringList &) { d->FAArtikelBekannt(); }}},
      {"FAListeCreate", {"Filialaustauschlisten erstellen", [](Twexodm *d, const QStringList &) { d->FAListeCreate(); }}},
      {"Stat_SavedSelections", {"Gespeicherte Auswertungen", [](Twexodm *d, const QStringList &) { d->Stat_SavedSelections(); }}},
      {"Stat_EVA", {"Erweiterte Vergleichs-Analyse", [](Twexodm *d, const QStringList &) { d->Stat_EVA(); }}},
      {"Rechnungskontrolle", {"Rechnung erfassen", [](Twexodm *d, const QStringList &) { d->Rechnungskontrolle(); }}},
      {"RechnungBearbeiten", {"Rechnung anzeigen / bearbeiten", [](Twexodm *d, const QStringList &) { d->RechnungBearbeiten(); }}},
      {"Gutschriftsanforderung", {"Gutschriftsanforderung erfassen", [](Twexodm *d, const QStringList &) { d->Gutschriftsanforderung(CLeeresIntPair, CLeeresIntPair, false, false); }}},
      {"GutschriftsanforderungBearbeiten", {"Gutschriftsanforderung anzeigen / bearbeiten", [](Twexodm *d, const QStringList &) { d->GutschriftsanforderungBearbeiten(); }}},
      {"Gutschriftskontrolle", {"Gutschrift erfassen", [](Twexodm *d, const QStringList &) { d->Gutschriftskontrolle(); }}},
      {"Belastungsanzeige", {"Belastungsanzeige erfassen", [](Twexodm *d, const QStringList &) { d->Belastungsanzeige(); }}},
      {"GutschriftBearbeiten", {"Gutschrift / Belastungsanzeige anzeigen / bearbeiten", [](Twexodm *d, const QStringList &) { d->GutschriftBearbeiten(); }}},
      {"EWABearbeiten", {"Warenannahmebelege anzeigen / bearbeiten", [](Twexodm *d, const QStringList &) { d->EWABearbeiten(); }}},
      {"BelegUeberDokumentenNr", {"Beleg über Dokumenten-Nr. suchen", [](Twexodm *d, const QStringList &) { d->BelegUeberDokumentenNr(); }}},
      {"QuerfakturaNachdrucken", {"Querfaktura-Belege nachdrucken", [](Twexodm *d, const QStringList &) { d->QuerfakturaNachdrucken(); }}},
      {"ZeitRaumAbfrage", {"Zeiträume", [](Twexodm *d, const QStringList &a) { d->ZeitRaumAbfrage(ParseBool(a.value(0))); }}},
      {"GeneralOptions", {"Allgemeine Einstellungen", [](Twexodm *d, const QStringList &) { d->GeneralOptions(); }}},
      {"LayoutCopy", {"Einstellungen kopieren", [](Twexodm *d, const QStringList &) { d->LayoutCopy(); }}},
      {"Import_Maskeneinstellungen", {"Themenimport", [](Twexodm *d, const QStringList &) { d->Import_Maskeneinstellungen(); }}},
      {"WaehrungenWaehlen", {"Währungen", [](Twexodm *d, const QStringList &) { d->WaehrungenWaehlen(); }}},
      {"RechnungBearbeitenDirekt", {"Rechnung bearbeiten", nullptr}},
      {"GutschriftBearbeitenDirekt", {"Gutschrift bearbeiten", nullptr}},
      {"SchnellSucheAusfuehren", {"Schnellsuche", nullptr}},
      {"WiedervorlagenUebersicht", {"Wiedervorlagen", nullptr}},
      {"BedarfeUebersicht", {"Offene Bedarfe", nullptr}},
      {"Exportfehler", {"Exportfehler", nullptr}},
      {"RechnungsKontrolleInvoice", {"Elektronische Rechnungen", nullptr}},
      {"UnvollstaendigeBelege", {"Unvollständige Belege", nullptr}},
      {"QuerfakturaUebersicht", {"Querfaktura", nullptr}},
      {"OffeneWarenverteilungenUebersicht", {"Offene Warenverteilungen", nullptr}},
      {"ErfolgteWarenverteilungenUebersicht", {"Erfolgte Warenverteilungen", nullptr}},
      {"MandantEinstellen", {"Mandant einstellen", [](Twexodm *d, const QStringList &) { d->MandantEinstellen(); }}},
      {"OptionenSichtbareMenuepunkte", {"Sichtbare Menüpunkte", nullptr}},
  };
  return operations;
}

} // namespace

// FOwnedStore holds the store only when ownsStore is set, while FStore always points at it.
// Without a store the module still builds its visibility helper and reads the command line, but
// connects to nothing and loads no parameters.
Twexodm::Twexodm(TWexoStore *store, bool ownsStore, QObject *parent, bool batchTheStart)
    : QObject(parent), FStore(store), FOwnedStore(ownsStore ? store : nullptr) {
  setObjectName(QStringLiteral("wexodm"));
  FVisiDlg = std::make_unique<TwexooptvisiDlg>(store);
  if (FStore) {
    // Makes this store the current one before anything below reads from it.
    TWexoStore::SetCurrent(FStore);
    // What the program's start reads (this module, then the window) comes in
    // one round trip; the batch ends once the window is shown, or at the latest
    // when control is back in the event loop.
    if (batchTheStart) {
      FStartBatch = std::make_unique<TWexoReadBatch>(FStore, wpAll);
      // A zero-delay timer fires on the first pass of the event loop, so the batch ends then even
      // if nothing else ends it.
      QTimer::singleShot(0, this, [this] { EndStartBatch(); });
    }
    TWexoConnection *connection = FStore->Connection();
    connect(connection, &TWexoConnection::OpenWorkChanged, this, &Twexodm::OpenWorkChanged);
    connect(connection, &TWexoConnection::OpenWorkPushed, this, &Twexodm::TakePushedOpenWork);
    SetUpOpenWorkChecks();
    connect(connection, &TWexoConnection::StateChanged, this, &Twexodm::StoreStateChanged);
    // A database this program can no longer use (a schema too new for it) is said once; the window greys.
    connect(connection, &TWexoConnection::StateChanged, this, [this] {
      const TWexoConnectionState state = FStore->Connection()->State();
      // std::exchange sets FRefusalTold and returns its old value, so the message appears on the
      // first refused state only, however often the state changes.
      if (state.Refused && !std::exchange(FRefusalTold, true))
        QVNMessages()->Show(QStringLiteral("Artikelverwaltung"),
                            state.Reason + QStringLiteral(" Dieses Fenster speichert nichts mehr; bitte beenden Sie "
                                                          "das Programm."),
                            TQVNMessageKind::Error);
    });
    // After a start from the local copy, the first connection brings the
    // server's settings before anything else hears of it.
    FAwaitingServer = !FStore->Ready();
    connect(connection, &TWexoConnection::Reconnected, this, [this] {
      if (!FStore->Ready() || !FStore->Connection()->State().Online)
        return; // reached, but not usable yet (or at all): still offline
      // The first usable connection after a local start reloads the settings, and
      // TakeServerSettings then emits Reconnected itself. Later connections only pass the signal
      // on.
      if (FAwaitingServer)
        TakeServerSettings();
      else
        Q_EMIT Reconnected();
    });
    connect(connection, &TWexoConnection::DamageFound, this, &Twexodm::DamageFound);
    LoadParameters();
    // Does nothing unless the store is a ready Postgres store; TakeServerSettings calls it again
    // after a local start.
    StartErrorReports();
  }
  // Skipped when no application object exists, because arguments() needs one.
  if (QCoreApplication::instance())
    ReadCommandLine(QCoreApplication::arguments());
}

Twexodm::~Twexodm() {
  // The central log callback holds a raw pointer into FErrorReports, so it is removed before that
  // object is destroyed.
  QVNInfo()->ClearCentralLog(this);
  FErrorReports.reset();
  FStartBatch.reset(); // before the store it reads from
  if (wexodm == this)
    wexodm = nullptr;
}

bool Twexodm::AutoDialogs() { return QVNAutoDialogs(); }

// Only sets request flags. Unknown arguments are ignored, and for DirektBearbeitenCode the last
// matching argument wins. RechnungBearbeitenDirekt and GutschriftBearbeitenDirekt clear the code
// again; ArtinfoInventurzaehlung and SchnellSucheAusfuehren clear the flags.
void Twexodm::ReadCommandLine(const QStringList &arguments) {
  for (const QString &a : arguments) {
    if (a == QLatin1String("--inventurzaehlung"))
      InventurZaehlungAnfordern = true;
    else if (a == QLatin1String("--rechnung"))
      DirektBearbeitenCode = 12;
    else if (a == QLatin1String("--gutschrift"))
      DirektBearbeitenCode = 16;
    else if (a == QLatin1String("--schnellsuche"))
      SchnellSucheAnfordern = true;
  }
}

// One read gives parameters and settings. HidePictures is on only for the exact text "1"; a
// missing setting reads as off.
void Twexodm::LoadParameters() {
  const TWexoSnapshot snapshot = FStore->Read(wpParameters | wpSettings);
  QVNParameter()->SetValues(snapshot.Parameters);
  TWexoGeneralOptionsRec options;
  options.HidePictures = snapshot.Settings.value(QStringLiteral("HidePictures")) == QLatin1String("1");
  TWexoGeneralOptions::SetOptions(options);
}

// Throws when there is no store.
int Twexodm::WiedervorlagenDueAt(const QDateTime &when) { return Require(FStore)->OpenWorkAt(when).WdvoDue(); }

// Gives a default-constructed state when there is no store.
TWexoConnectionState Twexodm::StoreState() const {
  return FStore ? FStore->Connection()->State() : TWexoConnectionState();
}

// Counts how often each operation, with each argument text, was opened on this terminal in the
// last 90 days, newest first. Rows with a non-empty via are left out. Example: StammSuchen with
// "2" opened three times, last as id 540, gives {StammSuchen, "2", 3, 540}.
QList<TWexoUsage> Twexodm::OperationUsage() {
  QList<TWexoUsage> usage;
  if (!FStore)
    return usage;
  // The cutoff is 90 days back from the local current time, passed as ISO text with milliseconds.
  const QString since = QDateTime::currentDateTime().addDays(-90).toString(Qt::ISODateWithMs);
  TWexoRows rows = FStore->Exec(QStringLiteral("SELECT operation, arguments, COUNT(*), MAX(id) FROM operation_journal "
                                               "WHERE terminal_id = ? AND at >= ? AND via = '' GROUP BY operation, "
                                               "arguments "
                                               "ORDER BY MAX(id) DESC"),
                                {QVNInfoTerminalID(), since});
  while (rows.next())
    usage.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toInt(),
                  rows.value(3).toLongLong()});
  return usage;
}

// Without a store nothing is journaled and the operation goes on. A non-empty fault text from the
// store becomes an exception, which stops Operation before its dialog opens.
void Twexodm::Journal(const QString &name, const QString &arguments) {
  if (!FStore)
    return;
  const QString fault = FStore->JournalAndFault(QVNInfoTerminalID(), name, arguments, FOpenedVia);
  if (!fault.isEmpty())
    throw std::runtime_error(fault.toStdString());
}

// Keys are "operation|arguments"; everything after the first '|' is the argument form, so
// "StammSuchen|2" allows or refuses StammSuchen with "2". An operation enters FRefusedDialogs once
// any of its forms is refused. Both tables are replaced, not merged.
void Twexodm::SetMenuPermissions(const QHash<QString, bool> &allowedByKey) {
  FMenuPermissions.clear();
  FRefusedDialogs.clear();
  for (auto it = allowedByKey.cbegin(); it != allowedByKey.cend(); ++it) {
    const QString operation = it.key().section(QLatin1Char('|'), 0, 0);
    FMenuPermissions[operation].insert(it.key().section(QLatin1Char('|'), 1), it.value());
    if (!it.value())
      FRefusedDialogs.insert(operation);
  }
}

// An operation is refused only when its dialog has at least one refused form, and then every form
// not explicitly allowed is refused too. Example: with {"StammSuchen|1": true, "StammSuchen|2":
// false}, arguments "1" pass, while "2" and "3" are refused. An operation with no refused form
// always passes.
bool Twexodm::IsOperationRefused(const QString &operation, const QString &arguments) const {
  // The direct starts open the dialogs of these menu entries.
  static const QHash<QString, QString> sameDialog = {{"RechnungBearbeitenDirekt", "RechnungBearbeiten"},
                                                     {"GutschriftBearbeitenDirekt", "GutschriftBearbeiten"}};
  if (FRefusedDialogs.isEmpty())
    return false;
  // Names not in the map stand for themselves.
  const QString dialog = sameDialog.value(operation, operation);
  if (!FRefusedDialogs.contains(dialog))
    return false;
  // Always found: SetMenuPermissions adds a name to FRefusedDialogs only after giving it an entry
  // in FMenuPermissions.
  const auto forms = FMenuPermissions.constFind(dialog);
  const auto exact = forms->constFind(arguments);
  return exact == forms->cend() || !*exact;
}

// Throws with the dialog's German title, so the message names what the user clicked.
void Twexodm::RefuseIfBarred(const QString &operation, const QString &arguments) const {
  if (IsOperationRefused(operation, arguments))
    throw std::runtime_error(QStringLiteral("Der Dialog „%1“ ist für diesen Arbeitsplatz gesperrt.")
                                 .arg(DialogTitle(operation))
                                 .toStdString());
}

// The journal row and the fault check travel together: one round trip before a dialog opens.
void Twexodm::Operation(const QString &name, const QString &arguments, const std::function<void()> &dialog) {
  // Connected by this action after a start from the local copy: the server's permissions first.
  if (FAwaitingServer && FStore && FStore->TryReady())
    TakeServerSettings();
  // The refusal check comes before the journal, so a refused dialog leaves no journal row. A fault
  // from Journal also ends the call here, before any dialog.
  RefuseIfBarred(name, arguments);
  Journal(name, arguments);
  // Operations without their own dialog code show their title and arguments through
  // ShowStandInDialog.
  if (dialog)
    dialog();
  else
    ShowStandInDialog(DialogTitle(name), arguments);
}

// Unknown names come back unchanged, so messages still name them.
QString Twexodm::DialogTitle(const QString &operation) {
  const auto it = Operations().constFind(operation);
  return it == Operations().cend() ? operation : it->Title;
}

namespace {
// The client's name as read, and " / branch" after it when there is one.
QString ClientText(const TWexoSnapshot &snapshot, int client, int branch, QString text = QString()) {
  // A text passed in is kept; otherwise the first client with this id names it. If the client is
  // neither passed nor found, the result holds only the branch part.
  for (const auto &[clientId, name] : snapshot.Clients)
    if (clientId == client && text.isNull())
      text = name;
  // Branch 0 or less means no branch and adds nothing. Example: client 3 "Nord" with branch 2 and
  // no stored branch name gives "Nord / 2".
  if (branch > 0) {
    QString branchName;
    for (const auto &[clientId, nr, name] : snapshot.Branches)
      if (clientId == client && nr == branch)
        branchName = name;
    text += QStringLiteral(" / %1").arg(branchName.isEmpty() ? QString::number(branch) : branchName);
  }
  return text;
}

bool HasClient(const TWexoSnapshot &snapshot, int client) {
  return std::any_of(snapshot.Clients.cbegin(), snapshot.Clients.cend(), [&](const auto &c) { return c.first == client; });
}
} // namespace

// The client this workstation worked with last, without asking: from the
// local copy before the server is there, from the server once it is.
bool Twexodm::TakeStoredClient() {
  // Needs a store and throws otherwise. A stored client of 0, or one no longer among the clients,
  // counts as none, and nothing is set.
  const TWexoSnapshot snapshot = Require(FStore)->Read(wpSettings | wpClients);
  const int client = snapshot.Settings.value(QStringLiteral("Mandant")).toInt();
  const int branch = snapshot.Settings.value(QStringLiteral("Filiale")).toInt();
  if (client <= 0 || !HasClient(snapshot, client))
    return false;
  // The second key of the pair is always 0 here.
  QVNProgramm()->SetAktMandant(TIntPair{client, 0}, ClientText(snapshot, client, branch), branch);
  return true;
}

// Once connected after a start from the local copy, what the server says
// replaces the copy: parameters, permissions, the client.
void Twexodm::TakeServerSettings() {
  // Cleared first: MandantEinstellen below goes through Operation, which would otherwise call
  // TakeServerSettings again while the flag is still set.
  FAwaitingServer = false;
  // It was skipped at construction while the store was not ready.
  StartErrorReports();
  LoadParameters();
  FVisiDlg->Reload();
  // Without a valid stored client the user is asked; in automatic mode the first client is taken.
  if (!TakeStoredClient())
    MandantEinstellen();
  // Emitted after all settings are in, so listeners see the server's state.
  Q_EMIT Reconnected();
}

// On a shared server every registered error also goes to head office's table.
void Twexodm::StartErrorReports() {
  // Runs at most once. It returns early when FErrorReports already exists or the store is missing,
  // not Postgres or not yet ready.
  if (FErrorReports || !FStore || !FStore->IsPostgres() || !FStore->Ready())
    return;
  FErrorReports = std::make_unique<TWexoErrorReports>(*FStore->Connection(), QVNInfoTerminalID());
  // The callback captures a raw pointer; the destructor removes the callback before resetting
  // FErrorReports.
  QVNInfo()->SetCentralLog(this, [reports = FErrorReports.get()](const QString &where, const QString &message) {
    reports->Report(where, message);
  });
}

// Returns whether a client is now set.
bool Twexodm::MandantEinstellen() {
  // Before the server is there, the client of the last start; asked once connected if there is none.
  if (FStore && !FStore->Ready())
    return TakeStoredClient();
  bool chosen = false;
  Operation(QStringLiteral("MandantEinstellen"), QString(), [&] {
    const TWexoStore *store = Require(FStore);
    const TWexoSnapshot snapshot = store->Read(wpSettings | wpClients);
    const int storedClient = snapshot.Settings.value(QStringLiteral("Mandant")).toInt();
    const int storedBranch = snapshot.Settings.value(QStringLiteral("Filiale")).toInt();
    int client = storedClient;
    int branch = storedBranch;
    // A missing or unknown stored client falls back to the first client read. With no clients at
    // all this gives 0, which ends in false.
    if (client <= 0 || !HasClient(snapshot, client))
      client = snapshot.Clients.isEmpty() ? 0 : snapshot.Clients.first().first;
    // In automatic mode the fallback counts as chosen; the dialog may also change the branch.
    chosen = AutoDialogs() ? client > 0 : SelectClientDialog(store, client, branch);
    if (!chosen || client <= 0) {
      chosen = false;
      return;
    }
    // A client the dialog found beyond those read (one just created) is named by the server.
    const QString text = ClientText(
        snapshot, client, branch,
        HasClient(snapshot, client)
            ? QString()
            : store->Scalar(QStringLiteral("SELECT name FROM clients WHERE id = ?"), {client}).toString());
    // Set even on a read-only connection; only the write below depends on Writable.
    QVNProgramm()->SetAktMandant(TIntPair{client, 0}, text, branch);
    // Written only when it changed, in one statement: a start on a slow link stays one round trip shorter.
    if ((client != storedClient || branch != storedBranch || !snapshot.Settings.contains(QStringLiteral("Mandant")) ||
         !snapshot.Settings.contains(QStringLiteral("Filiale"))) &&
        store->Connection()->Writable())
      store->Exec(QStringLiteral("INSERT INTO workstation_settings (terminal_id, name, value) VALUES (?, 'Mandant', ?), "
                                 "(?, 'Filiale', ?) ON CONFLICT (terminal_id, name) DO UPDATE SET value = excluded.value"),
                  {QVNInfoTerminalID(), QString::number(client), QVNInfoTerminalID(), QString::number(branch)});
  });
  // Stays false when the dialog was cancelled or no client exists. A refusal or journal fault
  // throws out of Operation instead.
  return chosen;
}

// An empty EXITERLAUBT parameter allows exit; otherwise its boolean value decides.
bool Twexodm::ProgramExitAllowed() {
  const QString v = QVNParameter()->GetStringValueByName(QStringLiteral("EXITERLAUBT"));
  return v.isEmpty() || QVNParameter()->GetBooleanValueByName(QStringLiteral("EXITERLAUBT"));
}

// While the server is away, the settings read last stay in force.
void Twexodm::LoadEntreeMenueInfos(TWexoEntreeMenueInfos &infos) {
  // Cleared first, so without a store the caller gets an empty list.
  infos.clear();
  if (!FStore)
    return;
  TWexoSnapshot snapshot;
  try {
    snapshot = FStore->Read(wpMenu | wpPermissions);
  } catch (const EWexoUnreachable &) {
    // Before any successful read this cached list is empty.
    infos = FLastMenueInfos;
    return;
  }
  // The same read gives the forbidden tags, so the visibility helper needs no query of its own.
  FVisiDlg->SetForbidden(snapshot.Forbidden);
  for (const TStoredMenuInfo &stored : snapshot.MenuInfos) {
    // Starts from the empty template, so fields not read here keep their defaults.
    TWexoEntreeMenueInfo info = CQVN_LeereWexoEntreeMenueInfo;
    info.MenuCaption = stored.Caption;
    info.AreaText = stored.Area;
    info.Tag = stored.Tag;
    info.Visible = stored.Visible;
    TWexoEntreeMenueIHelper::AppendToEnd(info, infos);
  }
  FLastMenueInfos = infos;
}

// The journaled argument is the number of entries. In automatic mode nothing is shown and false is
// returned, leaving infos unchanged. Entries the helper does not allow are passed as refused and
// keep their Visible.
bool Twexodm::OptionenSichtbareMenuepunkte(TWexoEntreeMenueInfos &infos) {
  bool accepted = false;
  Operation(QStringLiteral("OptionenSichtbareMenuepunkte"), QString::number(infos.size()), [&] {
    QSet<qint32> refused;
    for (TWexoEntreeMenueInfo &info : infos)
      if (!GetwexooptvisiDlg()->IsMenuePunktErlaubt(info))
        refused.insert(info.Tag);
    if (!AutoDialogs())
      accepted = VisibleMenuItemsDialog(infos, refused);
  });
  return accepted;
}

// Replaces this terminal's stored menu rows with infos in their order. Positions count only the
// rows kept after repeated tags are dropped, so they run 0, 1, 2 without gaps.
void Twexodm::SaveEntreeMenueInfos(const TWexoEntreeMenueInfos &infos) {
  const TWexoStore *store = Require(FStore);
  // One insert for all rows: a slow link pays for statements, not for rows.
  QStringList rows;
  QVariantList values;
  int position = 0;
  QSet<qint32> seen;
  for (const TWexoEntreeMenueInfo &info : infos) {
    if (seen.contains(info.Tag)) // the first of two equal tags decides
      continue;
    seen.insert(info.Tag);
    rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
    // Six values per row, in the column order of the INSERT below.
    values << QVNInfoTerminalID() << info.Tag << position++ << info.MenuCaption << info.AreaText << (info.Visible ? 1 : 0);
  }
  // Delete and insert run in one transaction, so a failed insert leaves the old rows. An empty
  // list only deletes.
  store->Transaction([&] {
    store->Exec(QStringLiteral("DELETE FROM menu_infos WHERE terminal_id = ?"), {QVNInfoTerminalID()});
    if (!rows.isEmpty())
      store->Exec(QStringLiteral("INSERT INTO menu_infos (terminal_id, tag, position, caption, area, visible) VALUES ") +
                      rows.join(QStringLiteral(", ")),
                  values);
  });
}

TwexooptvisiDlg *Twexodm::GetwexooptvisiDlg() { return FVisiDlg.get(); }

// FLoaded is set even without a store, so an empty forbidden set is kept and no read is retried.
void TwexooptvisiDlg::Reload() {
  FForbidden.clear();
  FLoaded = true;
  if (FStore)
    FForbidden = FStore->Read(wpPermissions).Forbidden;
}

// Fed from the read in LoadEntreeMenueInfos, so no second query is needed.
void TwexooptvisiDlg::SetForbidden(const QSet<qint32> &forbidden) {
  FForbidden = forbidden;
  FLoaded = true;
}

// Loads on the first question; after that, answers come from the set until Reload or SetForbidden
// replaces it.
bool TwexooptvisiDlg::IsMenuePunktErlaubt(TWexoEntreeMenueInfo &info) {
  if (!FLoaded)
    Reload();
  return !FForbidden.contains(info.Tag);
}

// Each call returns a new object, owned by the caller and built with this module.
std::unique_ptr<TWiedervorlagen> Twexodm::GetWiedervorlagen() { return std::make_unique<TWiedervorlagen>(this); }
std::unique_ptr<IQVN_BedarfeListServer> Twexodm::GetBedarfeListServer() {
  return std::make_unique<IQVN_BedarfeListServer>(this);
}
std::unique_ptr<TQVN_LieferungMani> Twexodm::GetLieferungMani() { return std::make_unique<TQVN_LieferungMani>(this); }
std::unique_ptr<TZDQ_ExportFehler_Mani> Twexodm::GetEXFEMani() { return std::make_unique<TZDQ_ExportFehler_Mani>(this); }
std::unique_ptr<TZDQ_InVoic_Mani> Twexodm::GetInvoicMani() { return std::make_unique<TZDQ_InVoic_Mani>(this); }
std::unique_ptr<TUnvollMani> Twexodm::GetUnvollmani() { return std::make_unique<TUnvollMani>(this); }
std::unique_ptr<TZDQ_QuerfakturaMani> Twexodm::QuerfakturaMani_GoC() {
  return std::make_unique<TZDQ_QuerfakturaMani>(this);
}
int Twexodm::DiImSatzCount() { return CountOpenWork(this, QStringLiteral("DIIM")); }

// ---- quick entries ----

// While the server is away, the entries read last are shown.
void Twexodm::LoadSchnellEinstiege(TContexte &entries, bool) {
  // Cleared first, so without a store the caller gets no entries.
  entries.clear();
  if (!FStore)
    return;
  TWexoSnapshot snapshot;
  try {
    snapshot = FStore->Read(wpQuickEntries);
  } catch (const EWexoUnreachable &) {
    // With no earlier successful read there is nothing to fall back on, so the unreachable error
    // is passed on.
    if (!FHaveSchnellEinstiege)
      throw;
    entries = FLastSchnellEinstiege;
    return;
  }
  entries.reserve(snapshot.QuickEntries.size());
  for (const TStoredQuickEntry &e : snapshot.QuickEntries)
    entries.append(TContextSatz{e.Id, e.Name, e.Operation, e.Arguments});
  // Only a successful read refreshes the cache.
  FLastSchnellEinstiege = entries;
  FHaveSchnellEinstiege = true;
}

namespace {
// The new entry goes after the last position: MAX + 1, or 0 in an empty table through COALESCE(-1)
// + 1. Example: positions 0 to 4 give 5.
void InsertEntry(const TWexoStore *store, const TContextSatz &e) {
  store->Exec(QStringLiteral("INSERT INTO quick_entries (position, name, operation, arguments) "
                             "SELECT COALESCE(MAX(position), -1) + 1, ?, ?, ? FROM quick_entries"),
              {e.Name, e.Operation, e.Arguments});
}

// The entry as it is stored now, or none.
std::optional<TContextSatz> StoredEntry(const TWexoStore *store, qint64 id) {
  TWexoRows rows =
      store->Exec(QStringLiteral("SELECT name, operation, arguments FROM quick_entries WHERE id = ?"), {id});
  // No row for the id means the entry was deleted.
  if (!rows.next())
    return std::nullopt;
  return TContextSatz{id, rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()};
}

// The id is not compared, because both sides come from the same id.
bool SameEntry(const TContextSatz &a, const TContextSatz &b) {
  return a.Name == b.Name && a.Operation == b.Operation && a.Arguments == b.Arguments;
}

// The name of a copy stays within what the exchange file takes.
QString CopyName(const QString &name) {
  // Cuts the name so that name plus the 8-character suffix stays within
  // kSchnellEinstiegNameMaxLength. Trimming drops a space left at the cut.
  const QString suffix = QStringLiteral(" (Kopie)");
  return name.left(kSchnellEinstiegNameMaxLength - suffix.size()).trimmed() + suffix;
}

// Tells the user when a change found the entry changed or gone.
void TellStand(Twexodm::TSEStand stand, const QString &title, const QString &name) {
  // Nothing is shown for Gespeichert.
  if (stand != Twexodm::TSEStand::Gespeichert)
    QVNMessages()->Show(title, Twexodm::StandText(stand, name), TQVNMessageKind::Warning);
}
} // namespace

// Gives empty text for Gespeichert.
QString Twexodm::StandText(TSEStand stand, const QString &name) {
  switch (stand) {
  case TSEStand::Geloescht:
    return QStringLiteral("Der Schnelleinstieg „%1“ wurde inzwischen an einem anderen Arbeitsplatz gelöscht.").arg(name);
  case TSEStand::Geaendert:
    return QStringLiteral("Der Schnelleinstieg „%1“ wurde inzwischen an einem anderen Arbeitsplatz geändert. Bitte "
                          "prüfen Sie ihn und wiederholen Sie Ihre Änderung.")
        .arg(name);
  default:
    return {};
  }
}

// Changes apply only to the entry as it was loaded: a change made meanwhile
// at another workstation is neither overwritten nor lost.
Twexodm::TSEStand Twexodm::ChangeLoaded(const TContextSatz &loaded,
                                        const std::function<void(const TWexoStore *, const TContextSatz &)> &change) {
  // Throws when there is no store.
  const TWexoStore *store = Require(FStore);
  TSEStand stand = TSEStand::Gespeichert;
  // Reading and changing run in one transaction, so the comparison and the change see the same
  // row.
  store->Transaction([&] {
    const auto now = StoredEntry(store, loaded.Id);
    // Example: loaded name "Bestellung" but stored now "Bestellungen" gives Geaendert, and nothing
    // is written.
    stand = !now ? TSEStand::Geloescht : !SameEntry(*now, loaded) ? TSEStand::Geaendert : TSEStand::Gespeichert;
    if (stand == TSEStand::Gespeichert)
      change(store, *now);
  });
  return stand;
}

Twexodm::TSEStand Twexodm::UpdateSchnellEinstieg(const TContextSatz &loaded, const TContextSatz &edited) {
  return ChangeLoaded(loaded, [&](const TWexoStore *store, const TContextSatz &) {
    store->Exec(QStringLiteral("UPDATE quick_entries SET name = ?, operation = ?, arguments = ? WHERE id = ?"),
                {edited.Name, edited.Operation, edited.Arguments, loaded.Id});
  });
}

Twexodm::TSEStand Twexodm::CopySchnellEinstieg(const TContextSatz &loaded) {
  return ChangeLoaded(loaded, [&](const TWexoStore *store, const TContextSatz &now) {
    // The copy keeps operation and arguments; InsertEntry puts it at the end.
    TContextSatz copy = now;
    copy.Name = CopyName(now.Name);
    InsertEntry(store, copy);
  });
}

Twexodm::TSEStand Twexodm::RemoveSchnellEinstieg(const TContextSatz &loaded) {
  return ChangeLoaded(loaded, [&](const TWexoStore *store, const TContextSatz &) {
    store->Exec(QStringLiteral("DELETE FROM quick_entries WHERE id = ?"), {loaded.Id});
  });
}

// Returns false in automatic mode, so no entry is created or changed.
bool Twexodm::EditSchnellEinstiegDialog(const QString &title, TContextSatz &entry) {
  return !AutoDialogs() && QuickEntryDialog(title, entry);
}

// In automatic mode deletion counts as confirmed without asking.
bool Twexodm::ConfirmSchnellEinstiegLoeschen(const TContextSatz &entry) {
  return AutoDialogs() || ConfirmDialog(QStringLiteral("Schnelleinstieg löschen"),
                                        QStringLiteral("Schnelleinstieg „%1“ wirklich löschen?").arg(entry.Name));
}

void Twexodm::SchnellEinstiegNeuAnlage() {
  // The entry starts empty, so QuickEntryDialog puts it on the first target.
  Operation(QStringLiteral("SchnellEinstiegNeuAnlage"), QString(), [&] {
    TContextSatz entry;
    if (!EditSchnellEinstiegDialog(QStringLiteral("Schnelleinstieg anlegen"), entry))
      return;
    const TWexoStore *store = Require(FStore);
    // Inserted without the loaded-state check, since there is no earlier state to compare.
    InsertEntry(store, entry);
  });
}

void Twexodm::SchnellEinstiegBearbeiten(const TContextSatz &entry) {
  // The entry's name is journaled as the argument text.
  Operation(QStringLiteral("SchnellEinstiegBearbeiten"), entry.Name, [&] {
    TContextSatz edited = entry;
    if (!EditSchnellEinstiegDialog(QStringLiteral("Schnelleinstieg bearbeiten"), edited))
      return;
    // The conflict message names the entry as it was loaded.
    TellStand(UpdateSchnellEinstieg(entry, edited), QStringLiteral("Schnelleinstieg bearbeiten"), entry.Name);
  });
}

void Twexodm::SchnellEinstiegKopieren(const TContextSatz &entry) {
  Operation(QStringLiteral("SchnellEinstiegKopieren"), entry.Name, [&] {
    TellStand(CopySchnellEinstieg(entry), QStringLiteral("Schnelleinstieg kopieren"), entry.Name);
  });
}

void Twexodm::DeleteSchnellEintieg(const TContextSatz &entry) {
  Operation(QStringLiteral("DeleteSchnellEintieg"), entry.Name, [&] {
    if (!ConfirmSchnellEinstiegLoeschen(entry))
      return;
    TellStand(RemoveSchnellEinstieg(entry), QStringLiteral("Schnelleinstieg löschen"), entry.Name);
  });
}

void Twexodm::SchnellEinstiegExecute(const TContextSatz &entry) {
  // Refused before anything is journaled: a quick entry is no way around a refusal.
  RefuseIfBarred(entry.Operation, entry.Arguments);
  // Its dialog is journaled as opened by the quick entry: it counts once, as the quick entry.
  Operation(QStringLiteral("SchnellEinstiegExecute"), entry.Name, [&] {
    // Held for the whole run of the target, until its dialog returns.
    const TOpenedVia via(this, QStringLiteral("SchnellEinstiegExecute"));
    // An unknown target throws before any dialog, and the exception leaves through Operation.
    RunByName(entry.Operation, entry.Arguments);
  });
}

void Twexodm::SchnellEinstiegExportieren(const TContextSatz &entry) {
  Operation(QStringLiteral("SchnellEinstiegExportieren"), entry.Name, [&] {
    // Automatic mode writes no file.
    if (AutoDialogs())
      return;
    const QString path =
        ChooseSaveFile(QStringLiteral("Schnelleinstieg exportieren"), SchnellEinstiegDateiName(entry.Name),
                       QStringLiteral("Schnelleinstiege (*.json)"));
    // Cancelling the file dialog ends quietly.
    if (path.isEmpty())
      return;
    QString error;
    // A write error becomes an exception carrying the error text.
    if (!WriteSchnellEinstiegDatei(path, {entry}, error))
      throw std::runtime_error(error.toStdString());
  });
}

void Twexodm::SchnellEinstiegImportieren() {
  Operation(QStringLiteral("SchnellEinstiegImportieren"), QString(), [&] {
    if (AutoDialogs())
      return;
    const QString path =
        ChooseOpenFile(QStringLiteral("Schnelleinstieg importieren"), QStringLiteral("Schnelleinstiege (*.json)"));
    if (path.isEmpty())
      return;
    QString error;
    if (!ImportSchnellEinstiegDatei(path, error))
      throw std::runtime_error(error.toStdString());
  });
}

// Reads the whole file first. Only if that succeeds are all entries inserted, in one transaction,
// after the existing ones. A read failure returns false with error filled in and stores nothing.
bool Twexodm::ImportSchnellEinstiegDatei(const QString &path, QString &error) {
  TContexte entries;
  if (!ReadSchnellEinstiegDatei(path, entries, error))
    return false;
  const TWexoStore *store = Require(FStore);
  store->Transaction([&] {
    for (const TContextSatz &e : entries)
      InsertEntry(store, e);
  });
  return true;
}

// Known means listed among the quick entry targets for exactly this operation and these arguments.
bool Twexodm::IsKnownOperation(const QString &operation, const QString &arguments) {
  return FindSchnellEinstiegZiel(operation, arguments) != nullptr;
}

// Two checks in turn: the target list here, then the runner in Run; both throw invalid_argument.
void Twexodm::RunByName(const QString &operation, const QString &arguments) {
  if (!IsKnownOperation(operation, arguments))
    throw std::invalid_argument(
        QStringLiteral("Das Ziel „%1“ des Schnelleinstiegs ist unbekannt.").arg(operation).toStdString());
  Run(operation, arguments);
}

// Splits on commas, so "false,true" gives two fields. Empty arguments give one empty field, so a
// runner that needs a flag throws in ParseBool.
void Twexodm::Run(const QString &operation, const QString &arguments) {
  const auto it = Operations().constFind(operation);
  if (it == Operations().constEnd() || !it->Run)
    throw std::invalid_argument(QStringLiteral("Der Dialog „%1“ ist unbekannt.").arg(operation).toStdString());
  it->Run(this, arguments.split(QLatin1Char(',')));
}

// ---- business dialogs ----

void Twexodm::SBArtikelBekannt() { Operation("SBArtikelBekannt", ""); }
void Twexodm::SB_LoH_Bekannt(bool lieferant, bool vorgabe) {
  // The flags are joined in the order the table's runner reads them back, a.value(0) then
  // a.value(1).
  Operation("SB_LoH_Bekannt", BoolText(lieferant) + "," + BoolText(vorgabe));
}
void Twexodm::SBVorlagenListe() { Operation("SBVorlagenListe", ""); }
void Twexodm::SBUebersicht() { Operation("SBUebersicht", ""); }
// The enum is journaled as its int; the table's runner accepts only 1 to 3 back.
void Twexodm::StammNachLieferant(TKatArtCloseAction action) { Operation("StammNachLieferant", QString::number(int(action))); }
void Twexodm::StammSuchen(TKatArtCloseAction action) { Operation("StammSuchen", QString::number(int(action))); }
void Twexodm::DIArtikelBekannt() { Operation("DIArtikelBekannt", ""); }
void Twexodm::DIHerstellerBekannt(bool vorgabe) { Operation("DIHerstellerBekannt", BoolText(vorgabe)); }
void Twexodm::DILieferantBekannt(bool vorgabe) { Operation("DILieferantBekannt", BoolText(vorgabe)); }
void Twexodm::DIUebersicht() { Operation("DIUebersicht", ""); }
void Twexodm::DIDispositionenliste(bool ohneAuftrag) { Operation("DIDispositionenliste", BoolText(ohneAuftrag)); }
void Twexodm::DIAuftrNrBekannt() { Operation("DIAuftrNrBekannt", ""); }
void Twexodm::ORDERUebersicht() {
  // Opens the task overview for kind "DIIM"; -1 lists all subkinds.
  Operation("ORDERUebersicht", "", [this] { TaskOverview(DialogTitle("ORDERUebersicht"), "DIIM", -1); });
}
void Twexodm::WAArtikelBekannt() { Operation("WAArtikelBekannt", ""); }
void Twexodm::WAHerstellerBekannt() { Operation("WAHerstellerBekannt", ""); }
void Twexodm::WAUebersicht() { Operation("WAUebersicht", ""); }
void Twexodm::WAListe() { Operation("WAListe", ""); }
void Twexodm::WAAuftrNrBekannt() { Operation("WAAuftrNrBekannt", ""); }
void Twexodm::WTArtikelBekannt() { Operation("WTArtikelBekannt", ""); }
void Twexodm::WTHerstellerBekannt() { Operation("WTHerstellerBekannt", ""); }
void Twexodm::WTUebersicht() { Operation("WTUebersicht", ""); }
void Twexodm::WTListe() { Operation("WTListe", ""); }
void Twexodm::WTVorgIdBekannt() { Operation("WTVorgIdBekannt", ""); }
void Twexodm::WEArtikelBekannt(bool sammelartikel) { Operation("WEArtikelBekannt", BoolText(sammelartikel)); }
void Twexodm::WEVorgIdBekannt() { Operation("WEVorgIdBekannt", ""); }
void Twexodm::WEHerstellerBekannt(bool vorgabe) { Operation("WEHerstellerBekannt", BoolText(vorgabe)); }
void Twexodm::WEAuftragsNrBekannt() { Operation("WEAuftragsNrBekannt", ""); }
void Twexodm::WELieferantBekannt(bool vorgabe) { Operation("WELieferantBekannt", BoolText(vorgabe)); }
void Twexodm::WEUebersicht() { Operation("WEUebersicht", ""); }
void Twexodm::WEListe() { Operation("WEListe", ""); }
void Twexodm::LieferungUebersicht(const TSCANSelectRecs &auswahl, bool nurAuswahl) {
  QStringList ids;
  for (const TSCANSelectRec &r : auswahl)
    ids << QString::number(r.LieferungId);
  // The ids are joined with spaces inside brackets, so the comma split in Run sees exactly two
  // fields. Example: ids 4 and 9 with true give "[4 9],true".
  Operation("LieferungUebersicht", "[" + ids.join(' ') + "]," + BoolText(nurAuswahl),
            [this] { TaskOverview(DialogTitle("LieferungUebersicht"), "SCAN", -1); });
}
void Twexodm::ArtinfoUebersicht() { Operation("ArtinfoUebersicht", ""); }
void Twexodm::ArtinfoArtikelBekannt() { Operation("ArtinfoArtikelBekannt", ""); }
void Twexodm::ArtinfoAllgBewListe() { Operation("ArtinfoAllgBewListe", ""); }
void Twexodm::ArtinfoInventurzaehlung() {
  // Cleared before Operation, so the request is used up even if the operation is refused or fails.
  InventurZaehlungAnfordern = false;
  Operation("ArtinfoInventurzaehlung", "");
}
void Twexodm::ArtinfoKata2Wexo() { Operation("ArtinfoKata2Wexo", ""); }
void Twexodm::ArtinfoSSC2Wexo() {
  Operation("ArtinfoSSC2Wexo", "", [] {
    if (AutoDialogs())
      return;
    TSimpleMask mask(QStringLiteral("WEXO"), QStringLiteral("SSC"), QString(), false, true, nullptr, QString(), QString());
    // Reads the count kept under SSCIMP in the mask's local settings, defaulting to 0.
    const int open = mask.ReadLocalDef(QStringLiteral("SSCIMP"), 0);
    // A positive count that the user confirms is reset to 0, and declining leaves it as it is.
    // With no open positions the generic dialog is shown.
    if (open > 0 && ConfirmDialog(DialogTitle("ArtinfoSSC2Wexo"),
                                  QStringLiteral("%1 offene SSC-Positionen übernehmen?").arg(open)))
      mask.WriteLocalDef(QStringLiteral("SSCIMP"), 0);
    else if (open <= 0)
      ShowStandInDialog(DialogTitle("ArtinfoSSC2Wexo"), QString());
  });
}
void Twexodm::ArtinfoBez_Herst_ArtNr() { Operation("ArtinfoBez_Herst_ArtNr", ""); }
void Twexodm::FAEinzelRM() { Operation("FAEinzelRM", ""); }
void Twexodm::FAArtikelBekannt() { Operation("FAArtikelBekannt", ""); }
void Twexodm::FAListeCreate() { Operation("FAListeCreate", ""); }
void Twexodm::Stat_SavedSelections() { Operation("Stat_SavedSelections", ""); }
void Twexodm::Stat_EVA() { Operation("Stat_EVA", ""); }
void Twexodm::Rechnungskontrolle() { Operation("Rechnungskontrolle", ""); }
void Twexodm::RechnungBearbeiten() { Operation("RechnungBearbeiten", ""); }
void Twexodm::Gutschriftsanforderung(const TIntPair &mandant, const TIntPair &lieferant, bool direkt, bool ohneDialog) {
  // Example: mandant {1,0}, lieferant {7,2}, false, true gives "1:0,7:2,false,true".
  Operation("Gutschriftsanforderung",
            PairText(mandant) + "," + PairText(lieferant) + "," + BoolText(direkt) + "," + BoolText(ohneDialog));
}
void Twexodm::GutschriftsanforderungBearbeiten() { Operation("GutschriftsanforderungBearbeiten", ""); }
void Twexodm::Gutschriftskontrolle() { Operation("Gutschriftskontrolle", ""); }
void Twexodm::Belastungsanzeige() { Operation("Belastungsanzeige", ""); }
void Twexodm::GutschriftBearbeiten() { Operation("GutschriftBearbeiten", ""); }
void Twexodm::EWABearbeiten() { Operation("EWABearbeiten", ""); }
void Twexodm::BelegUeberDokumentenNr() { Operation("BelegUeberDokumentenNr", ""); }
void Twexodm::QuerfakturaNachdrucken() { Operation("QuerfakturaNachdrucken", ""); }
void Twexodm::ZeitRaumAbfrage(bool nurAnzeigen) { Operation("ZeitRaumAbfrage", BoolText(nurAnzeigen)); }
void Twexodm::GeneralOptions() {
  Operation("GeneralOptions", "", [this] {
    // Starts from the options currently in force.
    TWexoGeneralOptionsRec options = TWexoGeneralOptions::GetOptions();
    if (AutoDialogs() || !GeneralOptionsDialog(options))
      return;
    const TWexoStore *store = Require(FStore);
    // Delete then insert in one transaction replaces the terminal's HidePictures row without an
    // upsert.
    store->Transaction([&] {
      store->Exec(QStringLiteral("DELETE FROM workstation_settings WHERE terminal_id = ? AND name = 'HidePictures'"),
                  {QVNInfoTerminalID()});
      store->Exec(QStringLiteral("INSERT INTO workstation_settings (terminal_id, name, value) VALUES (?, 'HidePictures', ?)"),
                  {QVNInfoTerminalID(), options.HidePictures ? "1" : "0"});
    });
    // Applied to the running program only after the store has taken it.
    TWexoGeneralOptions::SetOptions(options);
  });
}
void Twexodm::LayoutCopy() { Operation("LayoutCopy", ""); }
void Twexodm::Import_Maskeneinstellungen() { Operation("Import_Maskeneinstellungen", ""); }
void Twexodm::WaehrungenWaehlen() {
  Operation("WaehrungenWaehlen", "", [this] {
    if (!AutoDialogs())
      CurrenciesDialog(Require(FStore));
  });
}
void Twexodm::RechnungBearbeitenDirekt() {
  // Cleared before Operation, so a start request from the command line is used only once.
  DirektBearbeitenCode = 0;
  Operation("RechnungBearbeitenDirekt", "");
}
void Twexodm::GutschriftBearbeitenDirekt() {
  DirektBearbeitenCode = 0;
  Operation("GutschriftBearbeitenDirekt", "");
}
void Twexodm::SchnellSucheAusfuehren() {
  // Cleared before Operation, so the request is used up even if the operation is refused.
  SchnellSucheAnfordern = false;
  Operation("SchnellSucheAusfuehren", "");
}

// In automatic mode nothing is shown; otherwise a store is required.
void Twexodm::TaskOverview(const QString &title, const QString &kind, int subkind) {
  if (!AutoDialogs())
    TaskOverviewDialog(Require(FStore), title, kind, subkind);
}

void Twexodm::WiedervorlagenUebersicht() {
  Operation("WiedervorlagenUebersicht", "", [this] { TaskOverview(DialogTitle("WiedervorlagenUebersicht"), "WDVO", -1); });
}
void Twexodm::BedarfeUebersicht() {
  Operation("BedarfeUebersicht", "", [this] { TaskOverview(DialogTitle("BedarfeUebersicht"), "BEDA", -1); });
}
void Twexodm::Exportfehler(TZDQ_Exportklasse_Typ_erw klasse) {
  Operation("Exportfehler", QString::number(int(klasse)), [this, klasse] {
    // The class is both the journaled argument and the subkind filter; ekMaster gets its own
    // title.
    TaskOverview(klasse == ekMaster ? QStringLiteral("YUPA-Master-Fehler") : DialogTitle("Exportfehler"), "EXFE",
                 int(klasse));
  });
}
void Twexodm::RechnungsKontrolleInvoice() {
  Operation("RechnungsKontrolleInvoice", "", [this] { TaskOverview(DialogTitle("RechnungsKontrolleInvoice"), "INVO", -1); });
}
void Twexodm::UnvollstaendigeBelege() {
  Operation("UnvollstaendigeBelege", "", [this] { TaskOverview(DialogTitle("UnvollstaendigeBelege"), "UNVO", -1); });
}
void Twexodm::QuerfakturaUebersicht() {
  Operation("QuerfakturaUebersicht", "", [this] { TaskOverview(DialogTitle("QuerfakturaUebersicht"), "QUFA", -1); });
}
void Twexodm::OffeneWarenverteilungenUebersicht() {
  Operation("OffeneWarenverteilungenUebersicht", "",
            [this] { TaskOverview(DialogTitle("OffeneWarenverteilungenUebersicht"), "WAVE", 2); });
}
void Twexodm::ErfolgteWarenverteilungenUebersicht() {
  Operation("ErfolgteWarenverteilungenUebersicht", "",
            [this] { TaskOverview(DialogTitle("ErfolgteWarenverteilungenUebersicht"), "WAVE", 3); });
}
