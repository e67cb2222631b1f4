#include "components/qvnsearchmatch.h"

#include <QSet>
#include <algorithm>
#include <libstemmer.h>
#include <memory>

namespace TQVNSuchFilter {

QString Fold(const QString &text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text.toLower()) {
    switch (c.unicode()) {
    case 0x00E4: out += QLatin1String("ae"); break; // ä
    case 0x00F6: out += QLatin1String("oe"); break; // ö
    case 0x00FC: out += QLatin1String("ue"); break; // ü
    case 0x00DF: out += QLatin1String("ss"); break; // ß
    default: out += c;
    }
  }
  return out;
}

namespace {
QStringList Words(const QString &folded) {
  QStringList words;
  QString word;
  for (QChar c : folded) {
    if (c.isLetterOrNumber()) {
      word += c;
    } else if (!word.isEmpty()) {
      words << word;
      word.clear();
    }
  }
  if (!word.isEmpty())
    words << word;
  return words;
}

bool AnyBegins(const QStringList &words, const QString &wanted) {
  return std::any_of(words.begin(), words.end(), [&](const QString &w) { return w.startsWith(wanted); });
}

bool AllBegin(const QStringList &words, const QStringList &wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const QString &w) { return AnyBegins(words, w); });
}

// Every typed word begins a word, the words standing side by side in the typed order.
bool BeginAdjacent(const QStringList &words, const QStringList &wanted) {
  for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
    qsizetype k = 0;
    while (k < wanted.size() && words.at(i + k).startsWith(wanted.at(k)))
      ++k;
    if (k == wanted.size())
      return true;
  }
  return false;
}

// The letters in order; the score counts letters at word starts and letters
// right after the one before, so "dispo auftr" prefers runs over scattered letters.
int LettersInOrder(const TPrepared &p, const QString &wanted) {
  qsizetype at = 0, previous = -2;
  int score = 1;
  const QList<qsizetype> &starts = p.Starts;
  for (QChar c : wanted) {
    at = p.Letters.indexOf(c, at);
    if (at < 0)
      return 0;
    if (at == previous + 1)
      score += 2;
    if (std::binary_search(starts.begin(), starts.end(), at))
      score += 3;
    previous = at;
    ++at;
  }
  return score;
}

// A typed word with what it may meet: its stem, and how many slips it may have.
struct TTyped {
  QString Word;
  QString Stem;
  int Slips = 0; // one in a word of four letters or more, two from nine on
};

// How one typed word is found in an entry, best first.
enum TWordGrade { wWhole, wStart, wForm, wPart, wSlip, wMissing };

// A compound's last part, maybe with an ending ("einkaufsrechnungen" ends
// with "rechnung"); the stemmer cuts compounds elsewhere than their parts.
bool EndsWithPart(const QString &compound, const QString &part) {
  if (part.size() < 4 || compound.size() < part.size() + 3)
    return false;
  const qsizetype at = compound.lastIndexOf(part);
  return at >= 3 && compound.size() - at - part.size() <= 3;
}

// The best way a typed word is found among an entry's names; which name it was.
std::pair<TWordGrade, int> GradeWord(const TTyped &t, const TPrepared &p) {
  TWordGrade best = wMissing;
  int name = -1;
  auto take = [&](TWordGrade g, qsizetype i) {
    if (g < best) {
      best = g;
      name = int(i);
    }
  };
  const qsizetype n = t.Word.size();
  for (qsizetype i = 0; i < p.Names.size() && best > wWhole; ++i) {
    const QString &word = p.Names.at(i);
    const QString &stem = p.Stems.at(i);
    if (word == t.Word) {
      take(wWhole, i);
    } else if (word.startsWith(t.Word)) {
      take(wStart, i);
    } else if (stem == t.Stem) {
      take(wForm, i);
    } else if (best > wPart && n >= 4 &&
               // a compound on either side whose part is the other word
               (EndsWithPart(t.Word, word) || EndsWithPart(t.Word, stem) || EndsWithPart(word, t.Word) ||
                EndsWithPart(word, t.Stem) || (n > word.size() + 2 && word.size() >= 5 && t.Word.startsWith(word)))) {
      take(wPart, i);
    } else if (best > wSlip && t.Slips > 0 && !word.isEmpty() && word.at(0) == t.Word.at(0) &&
               word.size() >= n - t.Slips) {
      // A slip in the word, or in the part of it typed so far.
      for (qsizetype len = n - t.Slips; len <= n + t.Slips && len <= word.size(); ++len)
        if (Slips(t.Word, QStringView(word).left(len), t.Slips) <= t.Slips) {
          take(wSlip, i);
          break;
        }
    }
  }
  return {best, name};
}

// The best grade of typed words against one list of words (a title's or a keyword's).
TGrade GradeWords(const QString &title, const QStringList &allWords, const QStringList &wanted,
                  const QString &wantedTitle) {
  if (title == wantedTitle)
    return gExact;
  if (title.startsWith(wantedTitle))
    return gTitleStart;
  if (BeginAdjacent(allWords, wanted))
    return gAdjacent;
  if (AllBegin(allWords, wanted))
    return gWordStarts;
  return gNone;
}
} // namespace

QString Stem(const QString &folded) {
  if (folded.size() < 4 || std::any_of(folded.begin(), folded.end(), [](QChar c) { return c.isDigit(); }))
    return folded;
  // One stemmer and what it said per thread: it keeps state between calls.
  struct TStemmer {
    sb_stemmer *Stemmer = sb_stemmer_new("german", "UTF_8");
    QHash<QString, QString> Known;
    ~TStemmer() {
      if (Stemmer)
        sb_stemmer_delete(Stemmer);
    }
  };
  thread_local TStemmer s;
  if (!s.Stemmer)
    return folded;
  if (const auto known = s.Known.constFind(folded); known != s.Known.constEnd())
    return *known;
  const QByteArray utf8 = folded.toUtf8();
  const sb_symbol *stem = sb_stemmer_stem(s.Stemmer, reinterpret_cast<const sb_symbol *>(utf8.constData()), int(utf8.size()));
  const QString result = stem ? QString::fromUtf8(reinterpret_cast<const char *>(stem), sb_stemmer_length(s.Stemmer)) : folded;
  if (s.Known.size() > 100000)
    s.Known.clear();
  s.Known.insert(folded, result);
  return result;
}

int Slips(QStringView a, QStringView b, int limit) {
  const qsizetype m = a.size(), n = b.size();
  if (qAbs(m - n) > limit)
    return limit + 1;
  // Edit distance with swapped neighbours, three rows kept; a row whose best
  // already passes the limit ends the count.
  QList<int> before(n + 1), previous(n + 1), current(n + 1);
  for (qsizetype j = 0; j <= n; ++j)
    previous[j] = int(j);
  for (qsizetype i = 1; i <= m; ++i) {
    current[0] = int(i);
    int rowBest = current[0];
    for (qsizetype j = 1; j <= n; ++j) {
      const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
      int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
        d = std::min(d, before[j - 2] + 1);
      current[j] = d;
      rowBest = std::min(rowBest, d);
    }
    if (rowBest > limit)
      return limit + 1;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min(previous[n], limit + 1);
}

QList<TPrepared> Prepare(const QList<TQVNSuchEintrag> &entries) {
  QList<TPrepared> prepared;
  prepared.reserve(entries.size());
  QHash<QString, int> shown;
  for (const TQVNSuchEintrag &e : entries) {
    TPrepared p;
    const QStringList titleWords = Words(Fold(e.Text));
    p.Title = titleWords.join(QLatin1Char(' '));
    for (const QString &w : titleWords)
      p.Initials += w.at(0);
    p.Words = Words(Fold(e.Kind + QLatin1Char(' ') + e.Text + QLatin1Char(' ') + e.Area + QLatin1Char(' ') + e.Group));
    p.Letters = p.Words.join(QString());
    qsizetype offset = 0;
    for (const QString &w : p.Words) {
      p.Starts << offset;
      offset += w.size();
    }
    auto addName = [&p](const QString &word, int keyword) {
      if (p.Names.contains(word))
        return;
      p.Names << word;
      p.Stems << Stem(word);
      p.NameKeyword << keyword;
    };
    for (const QString &w : p.Words)
      addName(w, -1);
    for (qsizetype k = 0; k < e.Keywords.size(); ++k) {
      const QStringList words = Words(Fold(e.Keywords.at(k)));
      p.KeywordWords << words;
      for (const QString &w : words)
        addName(w, int(k));
      // A code is one word of two to four letters ("EAN", "MwSt", "WE").
      if (words.size() == 1 && words.first().size() >= 2 && words.first().size() <= 4)
        p.Codes << words.first();
    }
    // A line break in a name is a blank here; two rows never read the same.
    QString text = e.Kind + e.Text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
      if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        c = QLatin1Char(' ');
    if (!e.Area.isEmpty())
      text += QStringLiteral(" – ") + e.Area;
    if (!e.Group.isEmpty())
      text += QStringLiteral(" › ") + e.Group;
    if (e.Hidden)
      text += QStringLiteral(" (ausgeblendet)");
    const int twin = ++shown[text];
    if (twin > 1)
      text += QStringLiteral(" (%1)").arg(twin);
    p.Shown = text;
    prepared << p;
  }
  return prepared;
}


QList<THit> Match(const QString &typed, const QList<TQVNSuchEintrag> &entries, const QList<TPrepared> &prepared) {
  QStringList wanted = Words(Fold(typed));
  // A pasted paragraph is not a query: its first words are.
  if (wanted.size() > 12)
    wanted = wanted.mid(0, 12);
  if (wanted.isEmpty())
    return {};
  const QString wantedTitle = wanted.join(QLatin1Char(' '));
  const QString wantedLetters = wanted.join(QString());
  const QString code = wanted.size() == 1 && wantedLetters.size() >= 2 && wantedLetters.size() <= 4 ? wantedLetters : QString();
  QList<TTyped> words;
  for (const QString &w : wanted)
    words.append({w, Stem(w), w.size() >= 9 ? 2 : w.size() >= 4 ? 1 : 0});
  QList<THit> hits;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const TPrepared &p = prepared.at(i);
    THit hit;
    hit.Index = int(i);
    if (!code.isEmpty() && p.Codes.contains(code)) {
      hit.Grade = gCode;
      hit.Keyword = p.NameKeyword.value(p.Names.indexOf(code), -1);
      hits << hit;
      continue;
    }
    hit.Grade = GradeWords(p.Title, p.Words, wanted, wantedTitle);
    for (qsizetype k = 0; k < p.KeywordWords.size() && hit.Grade > gExact; ++k) {
      const QStringList &kw = p.KeywordWords.at(k);
      // Another name is a hint, not a title: at best as good as its words beginning side by side.
      const TGrade viaKeyword = qMax(gAdjacent, GradeWords(kw.join(QLatin1Char(' ')), kw, wanted, wantedTitle));
      if (viaKeyword < hit.Grade) {
        hit.Grade = viaKeyword;
        hit.Keyword = int(k);
      }
    }
    if (hit.Grade == gNone) {
      // Word by word: how many typed words are found, how long the longest,
      // how well; by the entry's own words or only by its other names.
      int found = 0, longest = 0, sum = 0, keyword = -1;
      bool ownWord = false;
      for (const TTyped &t : words) {
        const auto [grade, name] = GradeWord(t, p);
        if (grade == wMissing)
          continue;
        ++found;
        longest = qMax(longest, int(t.Word.size()));
        sum += grade;
        if (p.NameKeyword.at(name) < 0)
          ownWord = true;
        else if (keyword < 0)
          keyword = p.NameKeyword.at(name);
      }
      if (found > 0) {
        hit.Grade = found == words.size() ? gWordForms : gPartial;
        hit.Score = found * 10000 + longest * 100 - sum;
        hit.Keyword = ownWord ? -1 : keyword;
      }
    }
    if (hit.Grade == gNone && wanted.size() == 1 && wantedLetters.size() >= 2 && p.Initials.size() >= 2 &&
        p.Initials.startsWith(wantedLetters))
      hit.Grade = gInitials;
    if (hit.Grade == gNone)
      if (const int score = LettersInOrder(p, wantedLetters); score > 0) {
        hit.Grade = gLetters;
        hit.Score = score;
      }
    if (hit.Grade != gNone)
      hits << hit;
  }
  // Codes; every word found; some found; letters only.
  auto tier = [](TGrade g) { return g == gCode ? 0 : g <= gWordForms ? 1 : g == gPartial ? 2 : 3; };
  std::stable_sort(hits.begin(), hits.end(), [&](const THit &a, const THit &b) {
    const TQVNSuchEintrag &x = entries.at(a.Index), &y = entries.at(b.Index);
    if (tier(a.Grade) != tier(b.Grade))
      return tier(a.Grade) < tier(b.Grade);
    if (x.Hidden != y.Hidden)
      return !x.Hidden;
    if (a.Grade != b.Grade)
      return a.Grade < b.Grade;
    if (a.Score != b.Score)
      return a.Score > b.Score;
    if (x.Usage != y.Usage)
      return x.Usage > y.Usage;
    return x.Order < y.Order;
  });
  return hits;
}

QList<int> Rank(const QString &typed, const QList<TQVNSuchEintrag> &entries, const QList<TPrepared> &prepared) {
  QList<int> ranked;
  for (const THit &h : Match(typed, entries, prepared))
    ranked << h.Index;
  return ranked;
}

QList<int> Rank(const QString &typed, const QList<TQVNSuchEintrag> &entries) {
  return Rank(typed, entries, Prepare(entries));
}

QList<std::pair<int, int>> Highlights(const QString &typed, const QString &shown) {
  // Each shown character with its folded text, so a match in folded letters
  // ("ae") marks the letter shown ("ä").
  struct Letter {
    int At;
    QString Folded;
    bool WordStart;
  };
  QList<Letter> letters;
  bool inWord = false;
  for (int i = 0; i < shown.size(); ++i) {
    const QChar c = shown.at(i);
    if (!c.isLetterOrNumber()) {
      inWord = false;
      continue;
    }
    letters.append({i, Fold(QString(c)), !inWord});
    inWord = true;
  }
  QList<bool> marked(shown.size(), false);
  QString rest;
  for (const QString &w : Words(Fold(typed))) {
    bool found = false;
    for (qsizetype s = 0; s < letters.size() && !found; ++s) {
      if (!letters.at(s).WordStart)
        continue;
      QString run;
      qsizetype e = s;
      while (e < letters.size() && run.size() < w.size() && (e == s || !letters.at(e).WordStart))
        run += letters.at(e++).Folded;
      if (run.startsWith(w)) {
        for (qsizetype k = s; k < e; ++k)
          marked[letters.at(k).At] = true;
        found = true;
      }
    }
    if (!found)
      rest += w;
  }
  // Letters in order for what began no word.
  qsizetype from = 0;
  for (QChar c : rest)
    for (; from < letters.size(); ++from)
      if (letters.at(from).Folded.startsWith(c)) {
        marked[letters.at(from++).At] = true;
        break;
      }
  QList<std::pair<int, int>> ranges;
  for (int i = 0; i < shown.size(); ++i)
    if (marked.at(i)) {
      if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == i)
        ++ranges.last().second;
      else
        ranges.append({i, 1});
    }
  return ranges;
}
QHash<QString, QStringList> ParseVocabulary(const QString &text, QStringList *problems) {
  QHash<QString, QStringList> vocabulary;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const QString line = lines.at(n).section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty())
      continue;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString key = line.left(colon).trimmed();
    QStringList names;
    for (const QString &name : line.mid(colon + 1).split(QLatin1Char(',')))
      if (!name.trimmed().isEmpty())
        names << name.trimmed();
    QString problem;
    if (colon <= 0 || key.isEmpty())
      problem = QStringLiteral("kein Schlüssel vor einem Doppelpunkt");
    else if (names.isEmpty())
      problem = QStringLiteral("„%1“ ohne Namen").arg(key);
    else if (vocabulary.contains(key))
      problem = QStringLiteral("„%1“ steht zweimal").arg(key);
    if (!problem.isEmpty()) {
      if (problems)
        *problems << QStringLiteral("Zeile %1: %2").arg(n + 1).arg(problem);
      continue;
    }
    vocabulary.insert(key, names);
  }
  return vocabulary;
}
} // namespace TQVNSuchFilter
