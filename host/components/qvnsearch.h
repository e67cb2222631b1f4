#pragma once
// The search over everything a window can run: a line to type into over a
// list of what matches, ranked by how well it matches, then by how often this
// workstation used it, then by its place in the menus. It knows nothing of
// the window: the window hands it entries that run themselves.
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "components/qvnsearchmatch.h"

class QLineEdit;
class QListView;
class QLabel;
class TQVNSuchModel;


class TQVNSuche : public QFrame {
  Q_OBJECT
public:
  static constexpr int MaxRecent = 8;
  explicit TQVNSuche(QWidget *parent = nullptr);
  ~TQVNSuche() override;

  // The entries to search, and the keys of the dialogs used last (newest first).
  void SetEntries(const QList<TQVNSuchEintrag> &entries, const QStringList &recentKeys);
  // The same with the entries prepared already (kept by the caller while they stay).
  void SetEntries(QList<TQVNSuchEintrag> entries, QList<TQVNSuchFilter::TPrepared> prepared,
                  const QStringList &recentKeys);
  // Shows the popup near the top of the given window, the search line empty.
  void Open(QWidget *over);
  void SetText(const QString &text);
  // Runs the chosen row, or the first when none is chosen; closes the popup first.
  void RunCurrent();

  QLineEdit *Line() const { return FLine; }
  QListView *List() const { return FList; }
  // The rows' texts as listed now.
  QStringList ListedTexts() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Filter();
  QLineEdit *FLine;
  QListView *FList;
  QLabel *FHint;
  TQVNSuchModel *FModel;
  QList<TQVNSuchEintrag> FEntries;
  QList<TQVNSuchFilter::TPrepared> FPrepared;
  QStringList FRecent;
};
