/*
 * Provides Qt widgets for panels, labels, paged sheets and pictures, all showing captions whose
 * '&' mnemonic markers are stripped before display. Panels and tab sheets lay out their children
 * through TQVNAlign::Arrange on every resize, then emit OnResize. A label whose wrapped text does
 * not fit draws only the lines that fit, ending in "…", and puts the full text in its tooltip. A
 * tab sheet paints itself in its page control's Color, and an image first looks for a relative
 * file name in the working folder, then beside the program.
 */
#include "components/qvnstdcontrols.h"

#include <QCoreApplication>
#include "components/qvnalign.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QShowEvent>
#include <QTextLayout>
#include <stdexcept>

// A single '&' is dropped and "&&" becomes one '&', so "&Datei && Ende" reads "Datei & Ende"; a
// lone '&' at the very end is dropped too.
QString QVNDisplayCaption(const QString &caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption.at(i);
  }
  return out;
}

// The size is a fixed 14 points, whatever the base font's size; only family and other attributes
// carry over.
QFont QVNExtraLargeFont(const QFont &base) {
  QFont f = base;
  f.setPointSize(14);
  f.setBold(true);
  return f;
}

// The background is filled only when FColor is valid, so the panel cannot promise to cover every
// pixel itself.
TQVNStdPanel::TQVNStdPanel(QWidget *parent) : QFrame(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void TQVNStdPanel::SetCaption(const QString &c) {
  FCaption = c;
  // Screen readers get the caption as displayed, without markers or outer blanks.
  setAccessibleName(QVNDisplayCaption(c).trimmed());
  update();
}
void TQVNStdPanel::SetColor(const QColor &c) {
  FColor = c;
  update();
}
void TQVNStdPanel::SetFontColor(const QColor &c) {
  FFontColor = c;
  update();
}
void TQVNStdPanel::SetExtraLargeFont(bool on) {
  FExtraLarge = on;
  update();
}
void TQVNStdPanel::SetLeftJustify(bool on) {
  FLeftJustify = on;
  update();
}
void TQVNStdPanel::SetBevelOuter(const QString &b) {
  FBevel = b;
  // Only the exact names "bvLowered" and "bvRaised" give a frame; any other string, including
  // empty, removes it.
  setFrameStyle(b == QLatin1String("bvLowered") ? (QFrame::Panel | QFrame::Sunken)
                : b == QLatin1String("bvRaised") ? (QFrame::Panel | QFrame::Raised)
                                                 : QFrame::NoFrame);
  update();
}

void TQVNStdPanel::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  if (FColor.isValid())
    p.fillRect(rect(), FColor);
  if (!FCaption.isEmpty()) {
    p.setPen(FFontColor);
    p.setFont(FExtraLarge ? QVNExtraLargeFont(font()) : font());
    // The text keeps 4 pixels from the frame's inner edges on each side and is always centred
    // vertically.
    const QRect r = contentsRect().adjusted(4, 0, -4, 0);
    p.drawText(r, Qt::AlignVCenter | (FLeftJustify ? Qt::AlignLeft : Qt::AlignHCenter), QVNDisplayCaption(FCaption));
  }
  // The painter must end before the base class paints, so the frame is drawn by its own painter
  // over the fill and text.
  p.end();
  QFrame::paintEvent(e);
}

void TQVNStdPanel::resizeEvent(QResizeEvent *e) {
  // Children are arranged before the signal, so connected slots already see the new layout.
  QFrame::resizeEvent(e);
  TQVNAlign::Arrange(this);
  Q_EMIT OnResize(this);
}

// Plain text keeps a caption containing '<' from being read as markup.
TQVNStdLabel::TQVNStdLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TQVNStdLabel::SetCaption(const QString &c) {
  FCaption = c;
  // A CR LF pair is one line break on screen.
  QString shown = QVNDisplayCaption(c);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  setText(shown);
}

void TQVNStdLabel::paintEvent(QPaintEvent *e) {
  const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  const QFontMetrics fm(font());
  // The default painting serves whenever nothing is cut off; it also clears the tooltip left by an
  // earlier elided paint.
  if (!wordWrap() || text().isEmpty() || heightForWidth(width()) <= height()) {
    if (FElided) {
      FElided = false;
      setToolTip(QString());
    }
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  if (autoFillBackground())
    p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  // At least one line is drawn, even when the area is shorter than one line.
  const int lines = qMax(1, area.height() / fm.lineSpacing());
  QStringList shown;
  int line = 0;
  // Lay the text out line by line within the width; the last line that fits ends in "…".
  const QStringList paragraphs = text().split(QLatin1Char('\n'));
  for (qsizetype para = 0; para < paragraphs.size() && line < lines; ++para) {
    QTextLayout layout(paragraphs.at(para), font());
    layout.beginLayout();
    for (QTextLine tl = layout.createLine(); tl.isValid() && line < lines; tl = layout.createLine(), ++line) {
      tl.setLineWidth(area.width());
      QString piece = paragraphs.at(para).mid(tl.textStart(), tl.textLength());
      // The last visible line takes the whole rest of its paragraph, collapsed onto one line, plus
      // " …", elided to the width, so the ellipsis shows even when only later paragraphs were cut.
      if (line == lines - 1)
        piece = fm.elidedText(paragraphs.at(para).mid(tl.textStart()).simplified() + QStringLiteral(" …"),
                              Qt::ElideRight, area.width());
      shown << piece.trimmed();
    }
    layout.endLayout();
  }
  for (qsizetype i = 0; i < shown.size(); ++i)
    p.drawText(QRect(area.left(), area.top() + int(i) * fm.lineSpacing(), area.width(), fm.lineSpacing()),
               Qt::AlignLeft | Qt::AlignVCenter, shown.at(i));
  // FElided records that the tooltip holds the full text, so the tooltip is changed only when that
  // state flips, not on every paint.
  if (!FElided) {
    FElided = true;
    setToolTip(text());
  }
}

void TQVNStdLabel::SetColor(const QColor &c) {
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);
  // Without auto-fill the window colour would be set but never painted.
  setAutoFillBackground(true);
}

void TQVNStdLabel::SetFontColor(const QColor &c) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  setPalette(p);
}

void TQVNStdLabel::SetFontSize(int points) {
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
}

TTabSheet::TTabSheet(QWidget *parent) : QWidget(parent) {}

// Returns null when the sheet's parent is not a page control.
TQVNStdPageControl *TTabSheet::PageControl() const { return qobject_cast<TQVNStdPageControl *>(parentWidget()); }

void TTabSheet::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Only shows caused by the program, such as switching pages, emit OnShow; shows coming from the
  // window system do not.
  if (!e->spontaneous())
    Q_EMIT OnShow(this);
}

void TTabSheet::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  TQVNAlign::Arrange(this);
  Q_EMIT OnResize(this);
}

void TTabSheet::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const TQVNStdPageControl *pc = PageControl();
  p.fillRect(rect(), pc ? pc->Color : palette().window().color());
}

TQVNStdPageControl::TQVNStdPageControl(QWidget *parent) : QStackedWidget(parent) {}

void TQVNStdPageControl::SetActivePage(TTabSheet *sheet) {
  // A null sheet or one not held by this control throws instead of silently changing nothing.
  if (!sheet || indexOf(sheet) < 0)
    throw std::invalid_argument("Die Seite gehört nicht zu diesem Seitensteuerelement.");
  setCurrentWidget(sheet);
}

TTabSheet *TQVNStdPageControl::ActivePage() const { return qobject_cast<TTabSheet *>(currentWidget()); }

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::LoadFromFile(const QString &name) {
  // A picture named without a folder is looked for in the working folder,
  // then among the installed pictures beside the program (…/share/wexo/pictures).
  QString fileName = name;
  // The installed folder is tried only for a relative name missing from the working folder, and
  // only when an application object exists to give the program's folder.
  if (QFileInfo(name).isRelative() && !QFileInfo::exists(name) && QCoreApplication::instance()) {
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wexo/pictures/") + name;
    if (QFileInfo::exists(installed))
      fileName = installed;
  }
  const QFileInfo file(fileName);
  if (!file.isFile())
    throw std::runtime_error(QStringLiteral("Bild „%1“ nicht gefunden").arg(fileName).toStdString());
  // First as the suffix says: a bitmap then needs no image plugin at all, where
  // Qt's detection would load every installed plugin to ask it. Only a file whose
  // suffix does not fit its content goes through the full detection.
  QImageReader bySuffix(fileName, file.suffix().toLower().toLatin1());
  bySuffix.setAutoDetectImageFormat(false);
  QImage image = bySuffix.read();
  if (image.isNull()) {
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    image = reader.read();
    if (image.isNull())
      throw std::runtime_error(QStringLiteral("Bild „%1“ kann nicht geladen werden: %2")
                                   .arg(fileName, reader.errorString())
                                   .toStdString());
  }
  FPicture = QPixmap::fromImage(image);
  update();
}

void TImage::paintEvent(QPaintEvent *) {
  if (FPicture.isNull())
    return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (Stretch) {
    p.drawPixmap(rect(), FPicture);
  } else {
    // A picture larger than its control is drawn smaller, with its aspect, rather than cut.
    QSize s = FPicture.size() / FPicture.devicePixelRatio();
    // Only larger pictures shrink: a 400×200 picture in a 200×200 control becomes 200×100, placed
    // at y 50 when centred; smaller ones keep their logical size.
    if (s.width() > width() || s.height() > height())
      s = s.scaled(size(), Qt::KeepAspectRatio);
    const QPoint at = Center ? QPoint((width() - s.width()) / 2, (height() - s.height()) / 2) : QPoint(0, 0);
    p.drawPixmap(QRect(at, s), FPicture);
  }
}
