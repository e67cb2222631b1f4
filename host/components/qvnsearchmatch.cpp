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
enum TWordGrade { wWhole, wStart, wForm, wPart, wSlip, wSlipStart, wMissing };

// Words that say how, not what: they prefix half the captions ("an" in
// "anzeigen") and count only when nothing else was typed.
bool IsLittleWord(const QString &folded) {
  static const QSet<QString> little = {
      QStringLiteral("an"),  QStringLiteral("am"),  QStringLiteral("auf"), QStringLiteral("aus"), QStringLiteral("bei"),
      QStringLiteral("das"), QStringLiteral("dem"), QStringLiteral("den"), QStringLiteral("der"), QStringLiteral("die"),
      QStringLiteral("ein"), QStringLiteral("eine"), QStringLiteral("einen"), QStringLiteral("eines"),
      QStringLiteral("fuer"), QStringLiteral("im"), QStringLiteral("in"), QStringLiteral("ich"), QStringLiteral("mit"),
      QStringLiteral("nach"), QStringLiteral("und"), QStringLiteral("von"), QStringLiteral("vom"), QStringLiteral("zu"),
      QStringLiteral("zum"), QStringLiteral("zur"), QStringLiteral("ueber"), QStringLiteral("will"),
      QStringLiteral("moechte"), QStringLiteral("bitte"), QStringLiteral("wie"), QStringLiteral("wo")};
  return little.contains(folded);
}

// A compound's last part, maybe with an ending ("einkaufsrechnungen" ends
// with "rechnung"); the stemmer cuts compounds elsewhere than their parts.
bool EndsWithPart(const QString &compound, const QString &part) {
  if (part.size() < 4 || compound.size() < part.size() + 3)
    return false;
  const qsizetype at = compound.lastIndexOf(part);
  return at >= 3 && compound.size() - at - part.size() <= 3;
}

// Every distinct word the search has prepared, with its stem: a word is
// graded once per query, however many entries hold it.
struct TLexicon {
  QHash<QString, int> Ids;
  QStringList Words;
  QStringList Stems;
};
TLexicon &Lexicon() {
  thread_local TLexicon lexicon;
  return lexicon;
}
int Intern(const QString &word) {
  TLexicon &l = Lexicon();
  if (const auto known = l.Ids.constFind(word); known != l.Ids.constEnd())
    return *known;
  l.Words << word;
  l.Stems << Stem(word);
  return l.Ids[word] = int(l.Words.size() - 1);
}

// How a typed word is found in one word of an entry.
TWordGrade GradeWord(const TTyped &t, const QString &word, const QString &stem) {
  const qsizetype n = t.Word.size();
  if (word == t.Word)
    return wWhole;
  if (word.startsWith(t.Word))
    return wStart;
  if (stem == t.Stem)
    return wForm;
  // A compound on either side whose part is the other word.
  if (n >= 4 && (EndsWithPart(t.Word, word) || EndsWithPart(t.Word, stem) || EndsWithPart(word, t.Word) ||
                 EndsWithPart(word, t.Stem) || (n > word.size() + 2 && word.size() >= 5 && t.Word.startsWith(word))))
    return wPart;
  if (t.Slips == 0 || word.isEmpty() || word.at(0) != t.Word.at(0) || word.size() < n - t.Slips)
    return wMissing;
  // A slip in the word, or in the part of it typed so far.
  if (Slips(t.Word, word, t.Slips) <= t.Slips)
    return wSlip;
  for (qsizetype len = n - t.Slips; len <= n + t.Slips && len < word.size(); ++len)
    if (Slips(t.Word, QStringView(word).left(len), t.Slips) <= t.Slips)
      return wSlipStart;
  return wMissing;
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
      const int id = Intern(word);
      if (p.Names.contains(id))
        return;
      p.Names << id;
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
  if (!std::all_of(wanted.begin(), wanted.end(), IsLittleWord))
    wanted.removeIf(IsLittleWord);
  if (wanted.isEmpty())
    return {};
  const QString wantedTitle = wanted.join(QLatin1Char(' '));
  const QString wantedLetters = wanted.join(QString());
  const QString code = wanted.size() == 1 && wantedLetters.size() >= 2 && wantedLetters.size() <= 4 ? wantedLetters : QString();
  QList<TTyped> words;
  for (const QString &w : wanted)
    words.append({w, Stem(w), w.size() >= 9 ? 2 : w.size() >= 4 ? 1 : 0});
  int longestWanted = 0;
  for (const QString &w : wanted)
    longestWanted = qMax(longestWanted, int(w.size()));
  const TLexicon &lexicon = Lexicon();
  std::vector<std::vector<qint8>> graded(words.size(), std::vector<qint8>(lexicon.Words.size(), -1));
  std::vector<TWordGrade> bestGrade(words.size());
  std::vector<int> bestNames(words.size());
  QList<THit> hits;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const TPrepared &p = prepared.at(i);
    THit hit;
    hit.Index = int(i);
    if (!code.isEmpty() && p.Codes.contains(code)) {
      hit.Grade = gCode;
      hit.Keyword = p.NameKeyword.value(p.Names.indexOf(Lexicon().Ids.value(code, -1)), -1);
      hits << hit;
      continue;
    }
    // Word by word, each typed word's best among the entry's words and other names.
    bool allBegin = true;
    for (qsizetype w = 0; w < words.size(); ++w) {
      TWordGrade best = wMissing;
      int bestName = -1;
      std::vector<qint8> &known = graded[w];
      for (qsizetype k = 0; k < p.Names.size() && best > wWhole; ++k) {
        const int id = p.Names.at(k);
        if (known[id] < 0)
          known[id] = qint8(GradeWord(words.at(w), lexicon.Words.at(id), lexicon.Stems.at(id)));
        if (known[id] < best) {
          best = TWordGrade(known[id]);
          bestName = int(k);
        }
      }
      bestGrade[w] = best;
      bestNames[w] = bestName;
      allBegin = allBegin && best <= wStart;
    }
    // Only where every typed word begins a word can the title or another name hold them all.
    if (allBegin) {
      hit.Grade = GradeWords(p.Title, p.Words, wanted, wantedTitle);
      for (qsizetype k = 0; k < p.KeywordWords.size() && hit.Grade > gNameExact; ++k) {
        const QStringList &kw = p.KeywordWords.at(k);
        // Another name is a hint, not a title: below every word of a title.
        const TGrade g = GradeWords(kw.join(QLatin1Char(' ')), kw, wanted, wantedTitle);
        const TGrade viaKeyword = g == gNone ? gNone : g == gExact ? gNameExact : gNameStart;
        if (viaKeyword < hit.Grade) {
          hit.Grade = viaKeyword;
          hit.Keyword = int(k);
        }
      }
    }
    if (hit.Grade != gNone) {
      hit.Found = int(words.size()) * 100 + longestWanted;
      // "gutschrift": the word itself before words it begins ("Gutschriftsanforderung").
      hit.Score = int(std::count_if(wanted.begin(), wanted.end(), [&](const QString &w) { return p.Words.contains(w); }));
    } else {
      // How many typed words are found, how long the longest, how well; by
      // the entry's own words or only by its other names.
      int found = 0, longest = 0, sum = 0, worst = wWhole, keyword = -1, viaNames = 0;
      for (qsizetype w = 0; w < words.size(); ++w) {
        if (bestGrade[w] == wMissing)
          continue;
        ++found;
        longest = qMax(longest, int(words.at(w).Word.size()));
        sum += bestGrade[w];
        worst = qMax(worst, int(bestGrade[w]));
        if (const int k = p.NameKeyword.at(bestNames[w]); k >= 0) {
          ++viaNames;
          if (keyword < 0)
            keyword = k;
        }
      }
      if (found > 0) {
        hit.Grade = found == words.size() ? gWordForms : gPartial;
        hit.Found = found * 100 + longest;
        hit.Class = qMax(1, worst - wForm + 2);
        // The entry's own words before its other names.
        hit.Score = longest * 100 - sum * 2 - viaNames;
        hit.Keyword = viaNames == found ? keyword : -1;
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
  // Codes; every word found; most words found; letters only.
  auto tier = [](TGrade g) { return g == gCode ? 0 : g <= gWordForms ? 1 : g == gPartial ? 2 : 3; };
  for (THit &h : hits)
    if (h.Grade >= gNameExact && h.Grade <= gNameStart)
      h.Class = 1;
  std::stable_sort(hits.begin(), hits.end(), [&](const THit &a, const THit &b) {
    const TQVNSuchEintrag &x = entries.at(a.Index), &y = entries.at(b.Index);
    if (tier(a.Grade) != tier(b.Grade))
      return tier(a.Grade) < tier(b.Grade);
    if (a.Found != b.Found)
      return a.Found > b.Found;
    if (a.Class != b.Class)
      return a.Class < b.Class;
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
