#pragma once
// What the search matches and how it ranks, apart from any widget (tests and
// the benchmark use it): titles and a clerk's other names for an entry, word
// forms, parts of compounds, typing slips, codes, and queries of which only
// some words are known.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TQVNSuchEintrag {
  QString Text;     // its title ("Artikelnummer bekannt", "Offene Dispositionen")
  QString Area;     // where it lives ("Wareneingang"), shown after a dash; empty for none
  QString Shortcut; // its key as text ("K", "Strg+Alt+N")
  bool Hidden = false; // hidden by the user: listed after the others, marked "ausgeblendet"
  int Usage = 0;    // times this workstation opened it lately
  int Order = 0;    // its place in the menus
  QString Key;      // what the journal calls it ("operation|arguments"), for usage and the recent list
  std::function<void()> Run;
  QString Kind;     // shown before the title ("Schnelleinstieg: ", "Aufgabe: ", "Bereich ")
  QString Group;    // the menu's sub-heading over it, shown after the area ("› Warenauszeichnung")
  QStringList Keywords; // other names a clerk uses: searched like the title, named only when they matched
};

namespace TQVNSuchFilter {
// Lower case, German spellings folded: ä/ae, ö/oe, ü/ue, ß/ss.
QString Fold(const QString &text);
// The German stem of a folded word ("rechnungen", "rechnung": "rechnung"), so
// plurals and cases meet their singular. Words with digits stay as they are.
QString Stem(const QString &folded);

// How well an entry matches, best first.
enum TGrade {
  gCode,       // the typed two to four letters are one of its codes ("ean", "mwst")
  gExact,      // the typed text is the title
  gTitleStart, // the title starts with it
  gAdjacent,   // every typed word begins a word, adjacent and in order
  gWordStarts, // every typed word begins a word, in any order
  gNameExact,  // the typed text is one of its other names
  gNameStart,  // every typed word begins a word of one of its other names
  gWordForms,  // every typed word found, some as another form, a part of a compound or with a slip
  gPartial,    // some typed words found: the more and the longer, the better
  gInitials,   // no word found; the first letters of the title's words ("lod", "eva")
  gLetters,    // no word found; the letters in order, adjacent runs and word starts preferred
  gNone
};

// What one entry is made of for matching, prepared once and kept while the entry stays.
struct TPrepared {
  QString Title;           // the title's folded words, one blank between
  QString Initials;
  QStringList Words;       // folded words of kind, title, area and sub-heading, in that order
  QString Letters;         // those words run together
  QList<qsizetype> Starts; // where in Letters each word begins
  QList<QStringList> KeywordWords;
  QList<int> Names;        // every word above and of the other names, once each (as known to the search)
  QList<int> NameKeyword;  // the other name each comes from, -1 for its own words
  QStringList Codes;       // its other names of two to four letters, folded
  QString Shown;           // the row's text as shown; twins get a number
};
QList<TPrepared> Prepare(const QList<TQVNSuchEintrag> &entries);

struct THit {
  int Index = -1;
  TGrade Grade = gNone;
  int Class = 0;    // how the words were found: by their start, as another form, a part, with a slip
  int Found = 0;    // how many typed words were found (hundreds), the longest of them (ones)
  int Score = 0;    // within a grade: higher is better
  int Keyword = -1; // the other name it was found by, or -1
};
// The entries matching the typed text, best first: codes; then entries
// with every typed word found; then those with most found; then letters
// only. In each of these, by how the words were found (their start, another
// name, another form, a part, a slip), and at each of those what the user
// did not hide before what they did; then by grade, use in the last 90
// days, menu order. Little words ("an", "mit") count only beside others.
QList<THit> Match(const QString &typed, const QList<TQVNSuchEintrag> &entries, const QList<TPrepared> &prepared);
QList<int> Rank(const QString &typed, const QList<TQVNSuchEintrag> &entries, const QList<TPrepared> &prepared);
QList<int> Rank(const QString &typed, const QList<TQVNSuchEintrag> &entries);
// Where the typed text lies in a shown text: (start, length) ranges to draw highlighted.
QList<std::pair<int, int>> Highlights(const QString &typed, const QString &shown);
// How many slips (a letter wrong, missing, extra, or two neighbours swapped)
// turn one word into the other; stops counting past the limit (returns limit + 1).
int Slips(QStringView a, QStringView b, int limit);
inline bool WithinOneSlip(QStringView a, QStringView b) { return Slips(a, b, 1) <= 1; }

// A vocabulary of other names: "key: name, name, …" per line, '#' starts a
// comment. A repeated key, an empty list or a line without a colon is a
// problem, named with its line number; the lines around it still count.
QHash<QString, QStringList> ParseVocabulary(const QString &text, QStringList *problems);
} // namespace TQVNSuchFilter
