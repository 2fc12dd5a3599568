// A value in digits as large as its box allows: the box of the big view. The digits fill the
// height of the box; a text too wide for it is narrowed (in steps of a tenth, down to 70 %)
// before it is made smaller, just enough. Texts of one length are drawn alike. Read-only and never focused, it is a text box to screen readers, named after what it
// holds, and says when its value changes.
//
// Large digits are not kept in the window system's glyph cache, and drawing their outlines
// anew for every reading would cost more than everything else the program draws: each
// character is drawn once for the box's size and colour and then copied.
#pragma once

#include <QChar>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPair>
#include <QRectF>
#include <map>
#include <utility>
#include <vector>

namespace pelmora {

class BigValueBox : public QLineEdit
{
    Q_OBJECT

public:
    // The narrowest a text is drawn before it is made smaller.
    static constexpr double kNarrowest = 0.7;

    explicit BigValueBox(QWidget* parent = nullptr);

    // Where the text is drawn at the box's present size (its characters' full boxes, in the
    // box's coordinates); empty without text.
    QRectF textRect() const;
    // The height of a digit as drawn, in pixels.
    double digitHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Fit
    {
        QFont font;
        double squeeze = 1;    // horizontal scale of the characters
        double left = 0;       // where the first character starts
        double baseline = 0;
        double ascent = 0;
        double descent = 0;
        double width = 0;      // of the whole text, narrowed
        double digitHeight = 0;
    };

    // The face at one pixel size, measured.
    struct Face
    {
        QFont font;
        QFontMetricsF metrics;
        QRectF digits; // the ink of the ten digits
    };

    const Fit& fit() const;
    // The face at `size` pixels, measured once.
    const Face& face(int size) const;
    // A character as drawn: only its ink, and where that lies from the pen's position on the
    // baseline.
    struct Glyph
    {
        QImage ink;
        QPointF offset;
    };
    using Glyphs = QHash<QChar, Glyph>;
    // The characters drawn at the present size and narrowing; the few ways last used are kept.
    Glyphs& glyphsNow() const;
    const Glyph& glyph(Glyphs& glyphs, QChar c) const;
    // The text changed, or the room for it: fitted again before it is drawn. The characters
    // drawn stay as long as they are drawn at the same size.
    void refit() { fitted_ = false; }
    void forget();

    mutable bool fitted_ = false;
    mutable Fit fit_;
    mutable std::map<int, Face> faces_; // by pixel size
    // The characters as drawn, by size and narrowing (texts of different lengths are narrowed
    // differently), in the text colour, at the pixel ratio glyphRatio_; the ways of drawing in
    // the order they were last used.
    mutable std::vector<std::pair<QPair<int, int>, Glyphs>> glyphs_;
    mutable double glyphRatio_ = 0;
};

} // namespace pelmora
