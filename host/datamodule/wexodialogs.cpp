/*
 * Builds the modal Qt dialogs the data module shows. Each function creates a QDialog on the stack,
 * fills it from the store where needed and runs it with exec(). Only on acceptance does it write
 * the choices back into the caller's variables or into the store. OkCancel and CloseOnly give
 * every dialog the same German buttons, wired to accept and reject. ShowStandInDialog returns at
 * once in automatic dialog mode; the other dialogs do not check that mode themselves. The two file
 * pickers share one remembered folder, so both start where the user last chose a file.
 */
#include "datamodule/wexodialogs.h"
#include "datamodule/wexodmu.h"
#include "framework/qvnmessage.h"
#include "storage/wexostore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Every dialog with a decision gets this box: OK maps to accept and Abbrechen to reject, so
// callers only need to test exec() against QDialog::Accepted.
QDialogButtonBox *OkCancel(QDialog *dialog) {
  auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// Box for dialogs with nothing to confirm. Its one button has the reject role and is the default,
// so Enter and the button both close the dialog with a rejected result.
QDialogButtonBox *CloseOnly(QDialog *dialog) {
  auto *box = new QDialogButtonBox(dialog);
  QPushButton *close = box->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
  close->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}
} // namespace

// Shows the title, a fixed note and, when given, the arguments the operation was called with. In
// automatic dialog mode nothing is shown and the call returns at once.
void ShowStandInDialog(const QString &title, const QString &arguments) {
  if (Twexodm::AutoDialogs())
    return;
  QDialog dialog;
  dialog.setWindowTitle(title);
  auto *layout = new QVBoxLayout(&dialog);
  // The title is HTML-escaped because the label carries bold markup and would otherwise read
  // characters such as < in the title as tags.
  auto *heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
  layout->addWidget(heading);
  layout->addWidget(new QLabel(QStringLiteral("Dieser Dialog gehört zum Warenwirtschaftsmodul und wird hier "
                                              "stellvertretend angezeigt.")));
  if (!arguments.isEmpty())
    layout->addWidget(new QLabel(QStringLiteral("Aufrufwerte: %1").arg(arguments)));
  layout->addWidget(CloseOnly(&dialog));
  // The width is fixed at 460 pixels; the height comes from the layout's own hint, so the optional
  // arguments line fits.
  dialog.resize(460, dialog.sizeHint().height());
  dialog.exec();
}

// Lets the user pick a client and one of its branches. On OK both in/out parameters are
// overwritten. On Cancel, or when the store has no clients, they keep their values and false is
// returned.
bool SelectClientDialog(const TWexoStore *store, int &client, int &branch) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Mandant einstellen"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *form = new QFormLayout;
  auto *clients = new QComboBox(&dialog);
  auto *branches = new QComboBox(&dialog);
  form->addRow(QStringLiteral("&Mandant:"), clients);
  form->addRow(QStringLiteral("&Filiale:"), branches);
  layout->addWidget(new QLabel(QStringLiteral("Bitte wählen Sie den Mandanten, mit dem Sie arbeiten möchten.")));
  layout->addLayout(form);
  layout->addWidget(OkCancel(&dialog));
  // Each client's id is stored as item data, so findData and currentData work on ids while the
  // text shows "id – name".
  TWexoRows q = store->Exec(QStringLiteral("SELECT id, name FROM clients ORDER BY id"));
  while (q.next())
    clients->addItem(QStringLiteral("%1 – %2").arg(q.value(0).toInt()).arg(q.value(1).toString()), q.value(0));
  // Rebuilds the branch list for the client currently selected. Entry 0 is always "(keine
  // Filiale)" with data 0, so branch 0 means no branch.
  auto fillBranches = [&] {
    branches->clear();
    branches->addItem(QStringLiteral("(keine Filiale)"), 0);
    TWexoRows b = store->Exec(QStringLiteral("SELECT nr, name FROM branches WHERE client_id = ? ORDER BY nr"),
                              {clients->currentData()});
    while (b.next())
      branches->addItem(QStringLiteral("%1 – %2").arg(b.value(0).toInt()).arg(b.value(1).toString()), b.value(0));
  };
  // Connected before the initial selection below, so that choosing a client other than the first
  // also refills the branches.
  QObject::connect(clients, &QComboBox::currentIndexChanged, &dialog, fillBranches);
  // findData gives -1 for a client not in the list, and qMax turns that into the first client.
  // Example: client 7 unknown, clients 1 and 2 stored → index 0, client 1.
  clients->setCurrentIndex(qMax(0, clients->findData(client)));
  // Called explicitly because setting the index that is already current emits no signal, which
  // happens whenever the first client is chosen. Without this call the branch list would stay
  // empty.
  fillBranches();
  // An unknown or zero branch falls back to index 0, the no-branch entry.
  branches->setCurrentIndex(qMax(0, branches->findData(branch)));
  // With no clients currentData would be invalid and toInt would give 0, so an empty list counts
  // as not chosen.
  if (dialog.exec() != QDialog::Accepted || clients->count() == 0)
    return false;
  client = clients->currentData().toInt();
  branch = branches->currentData().toInt();
  return true;
}

// Edits only HidePictures; the record is changed only when the dialog is accepted.
bool GeneralOptionsDialog(TWexoGeneralOptionsRec &options) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Allgemeine Einstellungen"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *hide = new QCheckBox(QStringLiteral("&Bilder ausblenden"), &dialog);
  hide->setChecked(options.HidePictures);
  layout->addWidget(hide);
  layout->addWidget(OkCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  options.HidePictures = hide->isChecked();
  return true;
}

// Lists every currency with a check box taken from its selected column. On OK it writes the state
// of every row back, changed or not.
void CurrenciesDialog(const TWexoStore *store) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Währungen"));
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Währungen, die in Belegen angeboten werden:")));
  auto *list = new QListWidget(&dialog);
  TWexoRows q = store->Exec(QStringLiteral("SELECT code, name, selected FROM currencies ORDER BY code"));
  while (q.next()) {
    auto *item = new QListWidgetItem(QStringLiteral("%1 – %2").arg(q.value(0).toString(), q.value(1).toString()), list);
    // The currency code travels in UserRole and is the key of the UPDATE below.
    item->setData(Qt::UserRole, q.value(0));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(q.value(2).toInt() ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(list);
  layout->addWidget(OkCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted)
    return;
  // One transaction for all rows, so a failure part way leaves the selection of every currency as
  // it was.
  store->Transaction([&] {
    for (int i = 0; i < list->count(); ++i)
      store->Exec(QStringLiteral("UPDATE currencies SET selected = ? WHERE code = ?"),
                  {list->item(i)->checkState() == Qt::Checked ? 1 : 0, list->item(i)->data(Qt::UserRole)});
  });
}

// Shows menu entries grouped by area, each with a check box; entries whose tag is in refused
// appear greyed as "gesperrt". On OK only non-refused entries take Visible from their box. Returns
// whether OK was pressed.
bool VisibleMenuItemsDialog(TWexoEntreeMenueInfos &infos, const QSet<qint32> &refused) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Sichtbare Menüpunkte"));
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Wählen Sie, welche Menüpunkte in den Arbeitsbereichen erscheinen.")));
  auto *tree = new QTreeWidget(&dialog);
  tree->setColumnCount(2);
  tree->setHeaderHidden(true);
  tree->setAccessibleName(QStringLiteral("Menüpunkte"));
  // The map only finds an area's existing node; the tree keeps areas in the order they first occur
  // in infos.
  QMap<QString, QTreeWidgetItem *> areas;
  // Holds one tree item per info in the same order, so index i of items and of infos match when
  // results are written back.
  QList<QTreeWidgetItem *> items;
  for (const TWexoEntreeMenueInfo &info : infos) {
    QTreeWidgetItem *&area = areas[info.AreaText];
    if (!area) {
      area = new QTreeWidgetItem(tree, {info.AreaText});
      // Auto tristate lets the area's box show and set the state of all its children at once.
      area->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
      area->setExpanded(true);
    }
    auto *item = new QTreeWidgetItem(area, {info.MenuCaption});
    if (refused.contains(info.Tag)) {
      // The permission table decides; no tick here can show it.
      item->setFlags(Qt::NoItemFlags);
      item->setCheckState(0, Qt::Unchecked);
      // Column 1 carries the reason; the header settings below size it to its content.
      item->setText(1, QStringLiteral("gesperrt"));
      item->setToolTip(0, QStringLiteral("Dieser Menüpunkt ist für diesen Arbeitsplatz gesperrt."));
    } else {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(0, info.Visible ? Qt::Checked : Qt::Unchecked);
    }
    items << item;
  }
  tree->expandAll();
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  layout->addWidget(tree);
  layout->addWidget(OkCancel(&dialog));
  dialog.resize(480, 560);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Refused entries keep their stored Visible: their boxes were forced to Unchecked and would
  // otherwise hide them.
  for (qsizetype i = 0; i < infos.size(); ++i)
    if (!refused.contains(infos.at(i).Tag))
      infos[i].Visible = items.at(i)->checkState(0) == Qt::Checked;
  return true;
}

// Lists up to 500 undone pending_work rows of one kind, earliest due first, and lets the user mark
// selected rows done. A negative subkind lists all subkinds; zero or more filters on it. Example:
// kind "WAVE", subkind 2 gives params {"WAVE", 2} and the extra "AND subkind = ?".
void TaskOverviewDialog(const TWexoStore *store, const QString &title, const QString &kind, int subkind) {
  QDialog dialog;
  dialog.setWindowTitle(title);
  auto *layout = new QVBoxLayout(&dialog);
  auto *list = new QTreeWidget(&dialog);
  list->setHeaderLabels({QStringLiteral("Vorgang"), QStringLiteral("Fällig")});
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QString sql = QStringLiteral("SELECT id, title, due_at FROM pending_work WHERE kind = ? AND done = 0");
  QVariantList params{kind};
  if (subkind >= 0) {
    sql += QStringLiteral(" AND subkind = ?");
    params << subkind;
  }
  // id breaks ties between equal due dates, so the order is the same each time the list opens.
  sql += QStringLiteral(" ORDER BY due_at, id LIMIT 500");
  TWexoRows q = store->Exec(sql, params);
  while (q.next()) {
    auto *item = new QTreeWidgetItem(list, {q.value(1).toString(),
                                            QDateTime::fromString(q.value(2).toString(), Qt::ISODate).toString("dd.MM.yyyy")});
    // The row id is kept in UserRole and is the key of the UPDATE when marking done.
    item->setData(0, Qt::UserRole, q.value(0));
  }
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  layout->addWidget(new QLabel(QStringLiteral("Markieren Sie erledigte Vorgänge und wählen Sie „Erledigt“.")));
  layout->addWidget(list);
  auto *buttons = CloseOnly(&dialog);
  // ActionRole: the button does its work without closing the dialog.
  QPushButton *done = buttons->addButton(QStringLiteral("&Erledigt"), QDialogButtonBox::ActionRole);
  QObject::connect(done, &QPushButton::clicked, &dialog, [&] {
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
      return;
    try {
      // All selected rows are marked in one transaction, so either all of them or none become
      // done.
      store->Transaction([&] {
        for (QTreeWidgetItem *item : selected)
          store->Exec(QStringLiteral("UPDATE pending_work SET done = 1 WHERE id = ?"), {item->data(0, Qt::UserRole)});
      });
      // Items leave the list only after the transaction returned. If it throws they stay, and the
      // error is shown instead.
      qDeleteAll(selected);
    } catch (const std::exception &e) {
      ErrorDialog(title, QString::fromUtf8(e.what()));
    }
  });
  layout->addWidget(buttons);
  dialog.resize(520, 380);
  dialog.exec();
}

// Edits a quick entry's name and target. Each target item holds {Operation, Arguments} as a
// QStringList, so one combo entry matches exactly one operation with its arguments.
bool QuickEntryDialog(const QString &title, TContextSatz &entry) {
  QDialog dialog;
  dialog.setWindowTitle(title);
  auto *layout = new QVBoxLayout(&dialog);
  auto *form = new QFormLayout;
  auto *name = new QLineEdit(entry.Name, &dialog);
  name->setMaxLength(200);
  auto *target = new QComboBox(&dialog);
  for (const TSchnellEinstiegZiel &t : SchnellEinstiegZiele())
    target->addItem(t.Caption, QStringList{t.Operation, t.Arguments});
  // An entry whose pair is not among the targets, such as a new empty one, starts on the first
  // target.
  target->setCurrentIndex(qMax(0, target->findData(QStringList{entry.Operation, entry.Arguments})));
  form->addRow(QStringLiteral("&Name:"), name);
  form->addRow(QStringLiteral("&Ziel:"), target);
  layout->addLayout(form);
  auto *buttons = OkCancel(&dialog);
  layout->addWidget(buttons);
  // OK stays disabled while the trimmed name is empty. check() also runs once, so a new entry
  // starts with OK disabled.
  auto check = [&] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!name->text().trimmed().isEmpty()); };
  QObject::connect(name, &QLineEdit::textChanged, &dialog, check);
  check();
  dialog.resize(520, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QStringList data = target->currentData().toStringList();
  entry.Name = name->text().trimmed();
  // value() gives an empty string for a missing index instead of failing.
  entry.Operation = data.value(0);
  entry.Arguments = data.value(1);
  return true;
}

bool ConfirmDialog(const QString &title, const QString &question) { return QVNMessages()->Ask(title, question); }

void ErrorDialog(const QString &title, const QString &text) {
  QVNMessages()->Show(title, text, TQVNMessageKind::Warning);
}

namespace {
// File dialogs open in the user's documents, then where the user went last.
// Without a documents folder: the home folder, never the program's working
// folder (read-only once installed).
QString &LastFolder() {
  // Initialised once on first use: the documents folder when the platform gives one that exists,
  // else the home folder.
  static QString folder = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  }();
  return folder;
}
} // namespace

// Returns the chosen path, or an empty string on cancel. A chosen file's folder becomes the start
// folder for the next file dialog of either kind.
QString ChooseOpenFile(const QString &title, const QString &filter) {
  const QString path = QFileDialog::getOpenFileName(nullptr, title, LastFolder(), filter);
  if (!path.isEmpty())
    LastFolder() = QFileInfo(path).absolutePath();
  return path;
}

QString ChooseSaveFile(const QString &title, const QString &suggestedName, const QString &filter) {
  // The suggested name is joined to the remembered folder, so the save dialog opens there with the
  // name filled in.
  const QString path = QFileDialog::getSaveFileName(nullptr, title, QDir(LastFolder()).filePath(suggestedName), filter);
  if (!path.isEmpty())
    LastFolder() = QFileInfo(path).absolutePath();
  return path;
}
