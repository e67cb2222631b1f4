/*
 * A popup search: a line edit above a list view. Each change of the text rebuilds the rows in
 * Filter. With nothing typed it shows the recent entries and then all entries; otherwise it shows
 * TQVNSuchFilter's matches. The model's rows refer by index into the entry and prepared lists
 * owned by TQVNSuche, and the delegate paints each row from the model. Key presses on the line are
 * filtered to move the list's selection, since the list never takes focus. Choosing a row hides
 * the popup and runs the entry's callable.
 */
#include "components/qvnsearch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QHash>
#include <QVBoxLayout>
#include <algorithm>



// The rows of the list: entries, and captions between groups (not selectable).
class TQVNSuchModel : public QAbstractListModel {
public:
  // Entry indexes the entry list. Keyword indexes that entry's Keywords when the match came
  // through a keyword, and is -1 when it came through the shown text.
  struct Row {
    int Entry = -1; // -1: a caption
    QString Caption;
    int Keyword = -1; // the keyword it was found by
  };
  explicit TQVNSuchModel(QObject *parent) : QAbstractListModel(parent) {}
  // Only pointers to the lists are kept. They belong to TQVNSuche and must stay in place while
  // these rows refer to them.
  void SetRows(const QList<Row> &rows, const QList<TQVNSuchEintrag> *entries,
               const QList<TQVNSuchFilter::TPrepared> *prepared, const QString &typed) {
    beginResetModel();
    FRows = rows;
    FEntries = entries;
    FPrepared = prepared;
    FTyped = typed;
    endResetModel();
  }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FRows.size()); }
  // Captions stay enabled but cannot be selected, so clicks and selection skip them.
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return Entry(index.row()) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    const int e = Entry(index.row());
    // For screen readers, the text gains the keyword it was found by and the entry's key.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      if (e < 0)
        return FRows.at(index.row()).Caption;
      const TQVNSuchEintrag &entry = FEntries->at(e);
      QString text = Shown(index.row());
      if (role == Qt::AccessibleTextRole && !Also(index.row()).isEmpty())
        text += QStringLiteral(", ") + Also(index.row());
      if (role == Qt::AccessibleTextRole && !entry.Shortcut.isEmpty())
        text += QStringLiteral(", Taste ") + entry.Shortcut;
      return text;
    }
    if (role == Qt::ToolTipRole && e >= 0)
      return Shown(index.row());
    return {};
  }
  // Out-of-range rows, including -1 for no current index, read as captions.
  int Entry(int row) const { return row >= 0 && row < FRows.size() ? FRows.at(row).Entry : -1; }
  // The first row that is an entry, or -1.
  int FirstEntryRow() const {
    for (qsizetype r = 0; r < FRows.size(); ++r)
      if (FRows.at(r).Entry >= 0)
        return int(r);
    return -1;
  }
  const TQVNSuchEintrag *EntryAt(int row) const {
    const int e = Entry(row);
    return e >= 0 ? &FEntries->at(e) : nullptr;
  }
  // Only meaningful for entry rows.
  QString Shown(int row) const { return FPrepared->at(Entry(row)).Shown; }
  // The other name it was found by, named in grey after the title ("auch: Lieferschein").
  QString Also(int row) const {
    const int k = row >= 0 && row < FRows.size() ? FRows.at(row).Keyword : -1;
    // QList::value yields an empty name for an index outside the keywords.
    return k >= 0 ? QStringLiteral("auch: ") + FEntries->at(Entry(row)).Keywords.value(k) : QString();
  }
  QList<std::pair<int, int>> Highlights(int row) const {
    // No bold letters when found through a keyword, because the typed letters belong to the
    // keyword and not to the title.
    return FRows.at(row).Keyword >= 0 ? QList<std::pair<int, int>>() : TQVNSuchFilter::Highlights(FTyped, Shown(row));
  }

private:
  QList<Row> FRows;
  const QList<TQVNSuchEintrag> *FEntries = nullptr;
  const QList<TQVNSuchFilter::TPrepared> *FPrepared = nullptr;
  QString FTyped;
};

namespace {
// A row: the entry's text and area on the left, the matched letters bold, its
// key on the right and never cut (the title gives way); captions small and grey.
class TSuchDelegate : public QStyledItemDelegate {
public:
  TSuchDelegate(TQVNSuchModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
    // No width of its own: a row is as wide as the list, which never scrolls sideways.
    return {0, option.fontMetrics.height() + 10};
  }
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const TQVNSuchEintrag *entry = FModel->EntryAt(index.row());
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    p->save();
    // A caption is drawn bold and grey, aligned to the bottom of its row.
    if (!entry) {
      QFont f = option.font;
      f.setBold(true);
      p->setFont(f);
      p->setPen(QColor(0x5A, 0x5A, 0x5A));
      p->drawText(r, Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
      p->restore();
      return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
      p->fillRect(option.rect, QColor(0xFF, 0xE3, 0xB8));
    else if (option.state & QStyle::State_MouseOver)
      p->fillRect(option.rect, QColor(0xF4, 0xF4, 0xF4));
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics fm(option.font), boldFm(bold);
    // A hidden entry says so in a column of its own beside the key, never cut with the title.
    static const QString hiddenMark = QStringLiteral("ausgeblendet");
    const int markWidth = entry->Hidden ? fm.horizontalAdvance(hiddenMark) + 16 : 0;
    // The key and the hidden mark are reserved on the right first. The "also" text gets at most a
    // third of what remains: with a 400-pixel row and a 40-pixel key, at most 120 pixels.
    const int keyWidth = (entry->Shortcut.isEmpty() ? 0 : boldFm.horizontalAdvance(entry->Shortcut) + 16) + markWidth;
    const QString also = FModel->Also(index.row());
    const int alsoWidth = also.isEmpty() ? 0 : qMin(fm.horizontalAdvance(also) + 12, (r.width() - keyWidth) / 3);
    const QRect textRect = r.adjusted(0, 0, -keyWidth - alsoWidth, 0);
    // Elided by the bold letters' widths, so highlighting never pushes it past its room.
    QString full = FModel->Shown(index.row());
    if (entry->Hidden)
      full.remove(QStringLiteral(" (ausgeblendet)"));
    // Elided with bold metrics, so highlighted letters never push it past its room.
    const QString shown = boldFm.elidedText(full, Qt::ElideRight, textRect.width());
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : FModel->Highlights(index.row())) {
      // Highlights are clamped to the shown text; when elided, the last character is the ellipsis
      // and is left out. Example: "Rechnungen" elided to "Rechn…" (6 characters) with a highlight
      // at 3 of length 5 gives end 5, so 2 bold letters.
      const int end = qMin<int>(start + length, shown == full ? int(shown.size()) : int(shown.size()) - 1);
      if (end <= start)
        continue;
      QTextLayout::FormatRange range;
      range.start = start;
      range.length = end - start;
      range.format.setFontWeight(QFont::Bold);
      formats << range;
    }
    QTextLayout layout(shown, option.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A single line is laid out and wider than the room, so the whole elided text fits on it even
    // with the wider bold runs.
    line.setLineWidth(textRect.width() + 50);
    layout.endLayout();
    p->setPen(entry->Hidden ? QColor(0x5A, 0x5A, 0x5A) : QColor(0x20, 0x20, 0x20));
    layout.draw(p, QPointF(textRect.left(), textRect.top() + (textRect.height() - line.height()) / 2));
    if (alsoWidth) {
      p->setPen(QColor(0x5A, 0x5A, 0x5A));
      // The grey keyword text follows the title's natural width plus 12 pixels, but never starts
      // past the title's area.
      const int x = textRect.left() + qMin(textRect.width(), int(line.naturalTextWidth()) + 12);
      p->drawText(QRect(x, r.top(), r.right() - keyWidth - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(also, Qt::ElideRight, r.right() - keyWidth - x));
    }
    if (markWidth) {
      p->setPen(QColor(0x5A, 0x5A, 0x5A));
      // The rectangle is narrowed by the key's width, so the mark is right-aligned just left of
      // the key.
      p->drawText(r.adjusted(0, 0, markWidth - keyWidth, 0), Qt::AlignRight | Qt::AlignVCenter, hiddenMark);
    }
    if (!entry->Shortcut.isEmpty()) {
      p->setFont(bold);
      p->setPen(QColor(0x5A, 0x5A, 0x5A));
      p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, entry->Shortcut);
    }
    p->restore();
  }

private:
  TQVNSuchModel *FModel;
};
} // namespace

// The list takes no focus, so typing always stays in the line. Arrow keys reach the list through
// the event filter installed below.
TQVNSuche::TQVNSuche(QWidget *parent) : QFrame(parent, Qt::Popup) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("Suchen"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  FLine = new QLineEdit(this);
  FLine->setPlaceholderText(QStringLiteral("Dialog, Bereich, Aufgabe oder Schnelleinstieg suchen …"));
  FLine->setAccessibleName(QStringLiteral("Suchbegriff"));
  FLine->setClearButtonEnabled(true);
  FList = new QListView(this);
  FList->setAccessibleName(QStringLiteral("Suchergebnisse"));
  FList->setFocusPolicy(Qt::NoFocus);
  FList->setUniformItemSizes(true);
  FList->setMouseTracking(true);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FList->setTextElideMode(Qt::ElideRight);
  FModel = new TQVNSuchModel(this);
  FList->setModel(FModel);
  FList->setItemDelegate(new TSuchDelegate(FModel, FList));
  FHint = new QLabel(QStringLiteral("Pfeiltasten wählen, Eingabe führt aus, Esc schließt."), this);
  FHint->setStyleSheet(QStringLiteral("color: #707070"));
  layout->addWidget(FLine);
  layout->addWidget(FList);
  layout->addWidget(FHint);
  FLine->installEventFilter(this);
  connect(FLine, &QLineEdit::textChanged, this, &TQVNSuche::Filter);
  // Clicks on captions are ignored.
  connect(FList, &QListView::clicked, this, [this](const QModelIndex &index) {
    if (FModel->Entry(index.row()) >= 0) {
      FList->setCurrentIndex(index);
      RunCurrent();
    }
  });
}

TQVNSuche::~TQVNSuche() = default;

void TQVNSuche::SetEntries(const QList<TQVNSuchEintrag> &entries, const QStringList &recentKeys) {
  SetEntries(entries, TQVNSuchFilter::Prepare(entries), recentKeys);
}

// The list is only refreshed when visible; Open filters anew anyway.
void TQVNSuche::SetEntries(QList<TQVNSuchEintrag> entries, QList<TQVNSuchFilter::TPrepared> prepared,
                           const QStringList &recentKeys) {
  FEntries = std::move(entries);
  FPrepared = std::move(prepared);
  FRecent = recentKeys;
  if (isVisible())
    Filter();
}

void TQVNSuche::Open(QWidget *over) {
  // About 500 pixels wide, more rows on a taller window; all of it in font units, so it reads at any scale.
  const QFontMetrics fm(font());
  // Width is 40 'M's but at least 500, capped to the window's width less 40 (at least 320). For
  // example, a 12-pixel 'M' gives 480, so 500 is used. Rows: (height − 120) / row height, between
  // 6 and 14.
  const int width = qMin(qMax(500, fm.horizontalAdvance(QLatin1Char('M')) * 40), qMax(320, over->width() - 40));
  const int rows = qBound(6, (over->height() - 120) / (fm.height() + 10), 14);
  resize(width, FLine->sizeHint().height() + rows * (fm.height() + 10) + FHint->sizeHint().height() + 28);
  const QPoint topLeft = over->mapToGlobal(QPoint((over->width() - this->width()) / 2, qMin(44, over->height() / 10)));
  move(topLeft);
  // Signals are blocked so clearing does not filter; Filter is called once below.
  FLine->blockSignals(true);
  FLine->clear();
  FLine->blockSignals(false);
  Filter();
  show();
  FList->scrollToTop();
  raise();
  activateWindow();
  FLine->setFocus(Qt::PopupFocusReason);
}

void TQVNSuche::SetText(const QString &text) { FLine->setText(text); }

void TQVNSuche::Filter() {
  QList<TQVNSuchModel::Row> rows;
  const QString typed = FLine->text();
  // Text that is blank after folding counts as nothing typed.
  if (TQVNSuchFilter::Fold(typed).trimmed().isEmpty()) {
    // Nothing typed: the dialogs used last, then everything in menu order.
    QList<int> recent;
    // For each recent key, newest first, the first unused entry with that key is taken, up to
    // MaxRecent entries. Entries with empty keys never match.
    for (const QString &key : FRecent) {
      for (qsizetype i = 0; i < FEntries.size() && recent.size() < MaxRecent; ++i)
        if (!FEntries.at(i).Key.isEmpty() && FEntries.at(i).Key == key && !recent.contains(int(i))) {
          recent << int(i);
          break;
        }
    }
    // Headings appear only when there are recent entries. Recent entries are listed a second time
    // under "Alle Einträge".
    if (!recent.isEmpty()) {
      rows.append({-1, QStringLiteral("Zuletzt verwendet"), -1});
      for (int i : recent)
        rows.append(TQVNSuchModel::Row{i, {}, -1});
      rows.append({-1, QStringLiteral("Alle Einträge"), -1});
    }
    QList<int> all;
    for (qsizetype i = 0; i < FEntries.size(); ++i)
      all << int(i);
    // Visible entries come before hidden ones, then entries go by Order. The stable sort keeps
    // list order among equal Orders.
    std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
      if (FEntries.at(a).Hidden != FEntries.at(b).Hidden)
        return !FEntries.at(a).Hidden;
      return FEntries.at(a).Order < FEntries.at(b).Order;
    });
    for (int i : all)
      rows.append(TQVNSuchModel::Row{i, {}, -1});
  } else {
    for (const TQVNSuchFilter::THit &hit : TQVNSuchFilter::Match(typed, FEntries, FPrepared))
      rows.append(TQVNSuchModel::Row{hit.Index, {}, hit.Keyword});
    // A lone caption, so RunCurrent finds no entry and does nothing.
    if (rows.isEmpty())
      rows.append({-1, QStringLiteral("Nichts gefunden"), -1});
  }
  FModel->SetRows(rows, &FEntries, &FPrepared, typed);
  // From the top, so a heading over the first row ("Zuletzt verwendet") is in view.
  FList->scrollToTop();
  // The current row is set to the first entry, skipping any heading.
  if (const int first = FModel->FirstEntryRow(); first >= 0)
    FList->setCurrentIndex(FModel->index(first));
}

// Captions are included.
QStringList TQVNSuche::ListedTexts() const {
  QStringList texts;
  for (int r = 0; r < FModel->rowCount(); ++r)
    texts << FModel->index(r).data().toString();
  return texts;
}

void TQVNSuche::RunCurrent() {
  int row = FList->currentIndex().row();
  // With a caption or no row current, the first entry is used instead.
  if (FModel->Entry(row) < 0)
    row = FModel->FirstEntryRow();
  const TQVNSuchEintrag *entry = FModel->EntryAt(row);
  if (!entry)
    return;
  // The callable is copied before hiding, so running it does not depend on FEntries afterwards.
  const std::function<void()> run = entry->Run;
  hide();
  if (run)
    run();
}

bool TQVNSuche::eventFilter(QObject *watched, QEvent *event) {
  if (watched != FLine || event->type() != QEvent::KeyPress)
    return QFrame::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  // Rows per page are the viewport height divided by the first row's height, at least 1; both
  // divisors are guarded against zero.
  const int visibleRows = qMax(1, FList->viewport()->height() / qMax(1, FList->sizeHintForRow(0)));
  // Steps count entry rows only, skipping captions, and stop at either end without wrapping.
  // Example: rows caption, e0, e1, caption, e2 with row 2 current; a step of 1 skips row 3 and
  // lands on row 4.
  auto move = [&](int step) {
    int row = FList->currentIndex().row();
    const int count = FModel->rowCount();
    int target = row;
    for (int moved = 0, r = row; moved < qAbs(step);) {
      r += step > 0 ? 1 : -1;
      if (r < 0 || r >= count)
        break;
      if (FModel->Entry(r) >= 0) {
        target = r;
        ++moved;
      }
    }
    if (target >= 0 && target != row) {
      FList->setCurrentIndex(FModel->index(target));
      FList->scrollTo(FList->currentIndex());
    }
  };
  switch (key->key()) {
  case Qt::Key_Down: move(1); return true;
  case Qt::Key_Up: move(-1); return true;
  case Qt::Key_PageDown: move(visibleRows); return true;
  case Qt::Key_PageUp: move(-visibleRows); return true;
  case Qt::Key_Return:
  case Qt::Key_Enter: RunCurrent(); return true;
  case Qt::Key_Escape: hide(); return true;
  // Any other key goes on to the line edit as typing.
  default: return QFrame::eventFilter(watched, event);
  }
}
