/*
 * Paints wood, woven gold, the splash, the logo, LED glyphs, tray pictures and icons from the
 * sizes, seeds and key colours passed in. Wood and GoldWeave compute each pixel from noise and
 * write the scan lines directly; the others draw gradients and paths with QPainter. Splash paints
 * over a Wood image, while Logo and MainIcon share the ring and monitor helpers. No mutable state
 * is shared, so the pictures can be drawn in any order, but those with text need a live
 * QGuiApplication for their fonts.
 */
#include "pictures.h"

#include "noise.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Eased step from 0 at e0 to 1 at e1, flat outside and with no kink at the ends: Smooth(0, 0.55,
// 0.275) is 0.5. The edges must differ, as their distance is the divisor.
double Smooth(double e0, double e1, double x)
{
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Clamps t because callers add noise to it, which could otherwise carry a channel past either
// colour. The result is opaque whatever alpha a and b have.
QRgb Mix(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(int(qRed(a) + (qRed(b) - qRed(a)) * t), int(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                int(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

// The clamp matters for factors above 1: 250 * 1.05 is 262, which qRgb would cut to its low byte,
// turning a bright channel into 6.
QRgb Scale(QRgb c, double f)
{
    return qRgb(std::clamp(int(qRed(c) * f), 0, 255), std::clamp(int(qGreen(c) * f), 0, 255),
                std::clamp(int(qBlue(c) * f), 0, 255));
}

// The second bright stop after the dark one is what reads as a metal reflection. The points are in
// painter coordinates, so they must span the shape being filled; beyond them the end colours
// continue.
QLinearGradient GoldGradient(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(255, 246, 190));
    g.setColorAt(0.35, QColor(236, 190, 80));
    g.setColorAt(0.55, QColor(168, 112, 24));
    g.setColorAt(0.75, QColor(226, 176, 66));
    g.setColorAt(1.0, QColor(120, 76, 12));
    return g;
}

// Text with a soft drop shadow and a thin dark outline, filled with `fill`.
void ShadowText(QPainter &p, const QRectF &box, int flags, const QString &text, const QFont &font, const QBrush &fill,
                double shadow = 3)
{
    // The text becomes a path so that one outline can be shifted for the shadow, stroked and
    // filled with a gradient.
    QPainterPath path;
    QFontMetricsF fm(font);
    double w = fm.horizontalAdvance(text);
    double x = box.left();
    // Only the horizontal flags are read: without one the text starts at the left edge, and it is
    // centred vertically in each case.
    if (flags & Qt::AlignHCenter)
        x = box.center().x() - w / 2;
    else if (flags & Qt::AlignRight)
        x = box.right() - w;
    // Baseline that centres ascent plus descent on the box: with centre 50, ascent 30 and descent
    // 8 it is 61, so the text spans 31 to 69.
    double y = box.center().y() + (fm.ascent() - fm.descent()) / 2;
    path.addText(QPointF(x, y), font, text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Four faint copies build up to about half black where they all overlap and thin out at the
    // rim, which makes the edge soft. For shadow 3 they are offset by 4, 3, 2 and 1 pixels.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawPath(path.translated(shadow * i / 3.0, shadow * i / 3.0));
    }
    p.setPen(QPen(QColor(40, 22, 4, 220), 1.6));
    p.setBrush(fill);
    p.drawPath(path);
    // A faint light hairline, half a pixel up and left, gives the letters a raised edge.
    p.setPen(QPen(QColor(255, 250, 220, 90), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path.translated(-0.5, -0.5));
    p.restore();
}

} // namespace

QImage Wood(int width, int height, unsigned seed)
{
    // Different seeds keep the three fields unrelated; a shared seed would make bends, rings and
    // fibres follow the same pattern.
    Noise warp(seed), grain(seed + 11), fibre(seed + 23);
    QImage img(width, height, QImage::Format_RGB32);
    const QRgb late = qRgb(22, 11, 5), early = qRgb(78, 42, 20), mid = qRgb(52, 27, 12), glow = qRgb(112, 64, 30);
    // Two knots that bend the rings around them.
    struct Knot { double x, y, r; };
    // Knots scale with the picture: at 632 by 230 the first lies near (177, 143) with radius 20.7.
    Knot knots[2] = {{width * 0.28, height * 0.62, height * 0.09}, {width * 0.77, height * 0.3, height * 0.06}};
    for (int y = 0; y < height; ++y) {
        // Writing QRgb straight into the line relies on the 32-bit pixels of Format_RGB32.
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Shifts the row by up to about 22 pixels. The lower frequency in x draws the waves
            // out along the board.
            double wy = y + 22 * warp.Fbm(x * 0.0035, y * 0.012, 4);
            // t counts growth rings: 0.055 per pixel is one ring about every 18 pixels. The grain
            // noise is sampled at the warped row so it bends along with the rings.
            double t = wy * 0.055 + 2.2 * grain.Fbm(x * 0.0025, wy * 0.018, 3);
            double dark = 0;
            for (auto &k : knots) {
                // Dividing x by a further 2.6 stretches each knot along the grain.
                double dx = (x - k.x) / (k.r * 2.6), dy = (y - k.y) / k.r;
                double d2 = dx * dx + dy * dy;
                // Adds up to 3.2 rings at the centre, fading outwards, so the ring lines close
                // around the knot.
                t += 3.2 * std::exp(-d2 * 0.7);
                // Falls off faster than the ring bend, so just the core darkens; at its centre
                // brightness drops to about 0.45.
                dark += 0.55 * std::exp(-d2 * 1.8);
            }
            // Position within the ring, 0 to 1. Using floor keeps this true for negative t: -0.25
            // gives 0.75.
            double ring = t - std::floor(t);
            // Early wood is soft and light; late wood a sharp dark band.
            double v = Smooth(0.0, 0.55, ring) * (1 - Smooth(0.72, 0.98, ring));
            QRgb c = Mix(late, early, v);
            // The frequency in y is far higher than in x, which turns the noise into long thin
            // horizontal fibres.
            double streak = fibre.Fbm(x * 0.012, y * 0.55, 3);
            c = Mix(c, mid, 0.35 + 0.25 * streak);
            double sheen = 0.5 + 0.5 * warp.Fbm(x * 0.0015 + 7, y * 0.004, 2);
            c = Mix(c, glow, 0.18 * sheen * v);
            // The integer division gives three neighbouring pixels the same value, so pores are
            // short dashes; about 1.5 percent of them pass the test.
            double pore = Hash01(seed, x / 3, y);
            if (pore > 0.985)
                c = Scale(c, 0.7);
            double n = Hash01(seed + 5, x, y) - 0.5;
            // Fine grain of up to 5 percent either way, on top of the knot shading.
            c = Scale(c, (1 - dark) * (1 + 0.10 * n));
            line[x] = c;
        }
    }
    return img;
}

QImage GoldWeave(int size)
{
    Noise fibres(4242);
    QImage img(size, size, QImage::Format_RGB32);
    // Must be even: cells 0 and 4 then have the same parity, so the over-under pattern carries on
    // when copies are laid side by side.
    const int strands = 4;
    const double gap = 0.07;
    // Maps a height of 0 to 1 onto a shading ramp; 0.675 is halfway through the second part, so
    // midway between base and light.
    auto gold = [](double h) {
        const QRgb dark = qRgb(92, 58, 8), base = qRgb(196, 146, 44), light = qRgb(248, 214, 112), hi = qRgb(255, 250, 214);
        if (h < 0.5)
            return Mix(dark, base, h / 0.5);
        if (h < 0.85)
            return Mix(base, light, (h - 0.5) / 0.35);
        return Mix(light, hi, (h - 0.85) / 0.15);
    };
    for (int y = 0; y < size; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres. At size 73 the values run from 0.027 to 3.973, so the cell
            // index stays within 0 to 3.
            double u = (x + 0.5) * strands / size, v = (y + 0.5) * strands / size;
            int i = int(std::floor(u)), j = int(std::floor(v));
            double fu = u - i, fv = v - j;
            bool horizontalOnTop = ((i + j) & 1) == 0;
            // Across and along the strand that is on top in this cell.
            double across = horizontalOnTop ? fv : fu;
            double along = horizontalOnTop ? fu : fv;
            QRgb c;
            if (across < gap || across > 1 - gap) {
                // The gap shows the crossing strand deep in shadow.
                double a2 = horizontalOnTop ? fu : fv;
                // Heights 0.25 to 0.45 at 45 percent brightness keep the gap darker than the
                // strands beside it.
                c = Scale(gold(0.25 + 0.2 * std::sin(kPi * a2)), 0.45);
            } else {
                double a = (across - gap) / (1 - 2 * gap);
                // Half a sine wave across the strand gives it a round profile, highest in the
                // middle.
                double round = std::sin(kPi * a);
                // Lowers the strand to 0.55 at the cell ends, where it dives under its neighbours.
                double dip = 0.55 + 0.45 * std::sin(kPi * along);
                // Noise runs 3 units along a strand but 12 across it, which makes fibres
                // lengthwise. The periods equal the full range of u and v times those factors, so
                // the fibres also join up at the picture's edges.
                double fib = horizontalOnTop ? fibres.FbmPeriodic(u * 3, v * 12, strands * 3, strands * 12, 3)
                                             : fibres.FbmPeriodic(u * 12, v * 3, strands * 12, strands * 3, 3);
                // Without fibres the crown reaches 0.78 + 0.06 = 0.84, and 0.96 with the
                // highlight; the noise can go past 1, hence the clamp.
                double h = round * dip * 0.78 + 0.16 * fib + 0.06;
                // The tenth power confines the shine to the top: a product of 0.9 already drops to
                // about 0.35 of the full highlight.
                h += 0.12 * std::pow(std::max(0.0, round * dip), 10); // highlight on the crown
                c = gold(std::clamp(h, 0.0, 1.0));
            }
            line[x] = c;
        }
    }
    return img;
}

QImage Splash(int width, int height)
{
    // Layers go on from back to front: glow, shade, frame, band, then text. Widths follow the
    // arguments, but the rows of the band and text are fixed, so a different height needs new
    // values here.
    QImage img = Wood(width, height, 77).convertToFormat(QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A warm glow where the logo sits.
    QRadialGradient glow(QPointF(width / 2.0, 118), 230);
    glow.setColorAt(0, QColor(255, 200, 110, 70));
    glow.setColorAt(1, QColor(255, 200, 110, 0));
    p.fillRect(img.rect(), glow);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.7, QColor(0, 0, 0, 30));
    shade.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(img.rect(), shade);
    // Double golden frame.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(GoldGradient(QPointF(0, 0), QPointF(width, height))), 4));
    // The 4 pixel pen is centred on the line, so it covers 3 to 7 pixels from the edge.
    p.drawRoundedRect(QRectF(5, 5, width - 10, height - 10), 6, 6);
    p.setPen(QPen(QColor(230, 180, 70, 160), 1));
    // The half pixel puts a 1 pixel pen exactly on one pixel row instead of smearing it over two.
    p.drawRoundedRect(QRectF(11.5, 11.5, width - 23, height - 23), 4, 4);
    // Title band under the logo.
    QLinearGradient band(0, 236, 0, 292);
    band.setColorAt(0, QColor(0, 0, 0, 0));
    band.setColorAt(0.5, QColor(0, 0, 0, 90));
    band.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(14, 236, width - 28, 56), band);
    QFont title("Liberation Serif", 30, QFont::Bold);
    // Replaces the point size from the constructor, so the text does not change with the screen's
    // DPI.
    title.setPixelSize(36);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    ShadowText(p, QRectF(0, 238, width, 50), Qt::AlignHCenter, "Kestrove Vendrasil 2000", title,
               QBrush(GoldGradient(QPointF(0, 246), QPointF(0, 282))), 4);
    p.setPen(QPen(QColor(230, 180, 70, 150), 1));
    p.drawLine(QPointF(120, 290.5), QPointF(width - 120, 290.5));
    QFont version("Liberation Sans", 12, QFont::Bold);
    version.setPixelSize(17);
    ShadowText(p, QRectF(0, 284, width - 24, 24), Qt::AlignRight, "V.4.0", version, QColor(255, 238, 176), 2);
    return img;
}

namespace {

// A monitor whose screen shows a little landscape, the program's emblem.
void DrawMonitor(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    double w = r.width(), h = r.height();
    // The case takes the upper 80 percent of the box and the foot the rest.
    QRectF body(r.left(), r.top(), w, h * 0.8);
    QLinearGradient casing(body.topLeft(), body.bottomRight());
    casing.setColorAt(0, QColor(238, 232, 214));
    casing.setColorAt(1, QColor(150, 142, 122));
    // Outlines never get thinner than one pixel: at logo width 88 this is 1.1, while in a 16 pixel
    // icon the floor applies.
    p.setPen(QPen(QColor(50, 40, 24), std::max(1.0, w / 80)));
    p.setBrush(casing);
    p.drawRoundedRect(body, w * 0.07, w * 0.07);
    QRectF screen = body.adjusted(w * 0.09, h * 0.09, -w * 0.09, -h * 0.14);
    QLinearGradient sky(screen.topLeft(), screen.bottomLeft());
    sky.setColorAt(0, QColor(34, 60, 160));
    sky.setColorAt(0.6, QColor(230, 120, 60));
    sky.setColorAt(1, QColor(255, 210, 120));
    p.setBrush(sky);
    p.setPen(QPen(QColor(30, 24, 16), std::max(1.0, w / 100)));
    p.drawRoundedRect(screen, w * 0.03, w * 0.03);
    // Keeps the sun and hills inside the screen; the 1 pixel inset saves the outline already
    // drawn.
    p.setClipRect(screen.adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 150));
    // Both radii come from the width, so the sun stays round on a screen that is not square.
    p.drawEllipse(QPointF(screen.left() + screen.width() * 0.68, screen.top() + screen.height() * 0.55),
                  screen.width() * 0.12, screen.width() * 0.12);
    QPainterPath hills;
    hills.moveTo(screen.bottomLeft());
    hills.lineTo(screen.left(), screen.top() + screen.height() * 0.7);
    hills.cubicTo(screen.left() + screen.width() * 0.3, screen.top() + screen.height() * 0.45,
                  screen.left() + screen.width() * 0.5, screen.top() + screen.height() * 0.95,
                  screen.right(), screen.top() + screen.height() * 0.62);
    hills.lineTo(screen.bottomRight());
    p.setBrush(QColor(40, 70, 30));
    p.drawPath(hills);
    // The foot lies outside the screen and would vanish if the clip were still on.
    p.setClipping(false);
    QRectF foot(r.left() + w * 0.3, r.top() + h * 0.8, w * 0.4, h * 0.2);
    p.setBrush(casing);
    p.setPen(QPen(QColor(50, 40, 24), std::max(1.0, w / 80)));
    p.drawRoundedRect(foot.adjusted(w * 0.08, 0, -w * 0.08, -h * 0.1), 2, 2);
    p.drawRoundedRect(QRectF(foot.left(), foot.bottom() - h * 0.1, foot.width(), h * 0.09), 3, 3);
    p.restore();
}

// Ring of two arrows chasing each other: items rotating.
void DrawRotationRing(QPainter &p, QPointF c, double radius, double thickness)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 2; ++k) {
        // Each arrow sweeps 140 of its 180 degrees, from 20 and from 200. The remaining 40 degrees
        // give room for the head and a gap.
        double start = k * 180 + 20, span = 140;
        QPainterPath arc;
        QRectF outer(c.x() - radius - thickness / 2, c.y() - radius - thickness / 2, 2 * radius + thickness,
                     2 * radius + thickness);
        QRectF inner(c.x() - radius + thickness / 2, c.y() - radius + thickness / 2, 2 * radius - thickness,
                     2 * radius - thickness);
        // Starts the path on the arc; otherwise arcTo would first draw a line from the origin.
        arc.arcMoveTo(outer, start);
        arc.arcTo(outer, start, span);
        // Arrow head at the end of the arc.
        double a = (start + span) * kPi / 180;
        // Tangent in the direction of travel. Qt angles run anticlockwise while y grows downwards,
        // hence the minus signs: at 90 degrees, the top of the ring, it points left.
        QPointF tipDir(-std::sin(a), -std::cos(a));
        // The head reaches a full thickness to each side, twice the band's width. In the logo the
        // band covers radius 64 to 76 and the head 58 to 82.
        QPointF outerEnd(c.x() + (radius + thickness) * std::cos(a), c.y() - (radius + thickness) * std::sin(a));
        QPointF innerEnd(c.x() + (radius - thickness) * std::cos(a), c.y() - (radius - thickness) * std::sin(a));
        QPointF mid(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
        arc.lineTo(outerEnd);
        arc.lineTo(mid + tipDir * thickness * 1.8);
        arc.lineTo(innerEnd);
        // The negative span runs back along the inner edge, so the path encloses a band.
        arc.arcTo(inner, start + span, -span);
        arc.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawPath(arc.translated(thickness * 0.25, thickness * 0.25));
        p.setPen(QPen(QColor(60, 36, 4), std::max(1.0, thickness / 8)));
        // The gradient spans the whole ring, so both arrows look lit from the same side.
        p.setBrush(GoldGradient(QPointF(c.x() - radius, c.y() - radius), QPointF(c.x() + radius, c.y() + radius)));
        p.drawPath(arc);
    }
    p.restore();
}

} // namespace

QImage Logo(int width, int height, QRgb key)
{
    QImage img(width, height, QImage::Format_ARGB32);
    // Smooth edges and shadows blend with the key, so the pixels left untouched are the ones that
    // keep its exact value.
    img.fill(key);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPointF c(width / 2.0, 84);
    DrawRotationRing(p, c, 70, 12);
    // The monitor's top corners are about 57 pixels from the centre, just inside the arrow heads
    // at 58.
    DrawMonitor(p, QRectF(c.x() - 44, c.y() - 36, 88, 70));
    QFont name("Liberation Serif", 30, QFont::Bold);
    name.setPixelSize(40);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    // The ring reaches down to row 160, slightly into this box, so the name is drawn after it to
    // stay on top.
    ShadowText(p, QRectF(0, 158, width, 40), Qt::AlignHCenter, "KESTROVE", name,
               QBrush(GoldGradient(QPointF(0, 166), QPointF(0, 196))), 3);
    QFont sub("Liberation Sans", 10, QFont::Bold);
    sub.setPixelSize(12);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    ShadowText(p, QRectF(0, 196, width, 16), Qt::AlignHCenter, "S O F T W A R E", sub, QColor(236, 214, 160), 1.5);
    return img;
}

QImage LedGlyph(int kind, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgb(0, 0, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // x0 is the left and x1 the right edge in both cases; the flag only picks which side the tip
    // is on.
    auto tri = [&](double x0, double x1, bool right) {
        QPainterPath t;
        double top = 4.5, bottom = size - 4.5, mid = size / 2.0;
        if (right) {
            t.moveTo(x0, top);
            t.lineTo(x1, mid);
            t.lineTo(x0, bottom);
        } else {
            t.moveTo(x1, top);
            t.lineTo(x0, mid);
            t.lineTo(x1, bottom);
        }
        t.closeSubpath();
        return t;
    };
    QPainterPath shape;
    // Horizontal positions are fixed for size 18, where the skip symbols span 3 to 15 and so sit
    // centred. Any kind outside 0 to 2 draws the next symbol.
    switch (kind) {
    case 0:
        shape.addRect(QRectF(3, 4.5, 2, size - 9));
        shape.addPath(tri(5, 10, false));
        shape.addPath(tri(10, 15, false));
        break;
    case 1:
        shape.addPath(tri(5.5, 14, true));
        break;
    case 2:
        shape.addRect(QRectF(5, 5, size - 10, size - 10));
        break;
    default:
        shape.addPath(tri(3, 8, true));
        shape.addPath(tri(8, 13, true));
        shape.addRect(QRectF(13, 4.5, 2, size - 9));
        break;
    }
    shape.setFillRule(Qt::WindingFill);
    // The glow is stroked first; the lit fill then covers its inner half, leaving about 1.1 pixels
    // showing around the shape.
    p.setPen(QPen(QColor(0, 120, 0, 160), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    QLinearGradient lit(0, 4, 0, size - 4);
    lit.setColorAt(0, QColor(190, 255, 170));
    lit.setColorAt(0.5, QColor(40, 255, 40));
    lit.setColorAt(1, QColor(0, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawPath(shape);
    return img;
}

QImage TrayDesign(int kind, int size, QRgb key)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(key);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Green at 0, yellow at 0.5, red at 1: the first half raises red, the second lowers green from
    // 0.85 to 0.
    auto levelColour = [](double t) {
        if (t < 0.5)
            return QColor::fromRgbF(float(t * 2), 0.85f, 0.1f);
        return QColor::fromRgbF(1.0f, float(0.85 - (t - 0.5) * 1.7), 0.1f);
    };
    // Many x positions are plain numbers laid out for size 29, so another size would stretch the
    // designs in height only.
    switch (kind) {
    case 1: { // loudspeaker with a level bar
        QPainterPath cone;
        cone.moveTo(3, s * 0.38);
        cone.lineTo(8, s * 0.38);
        cone.lineTo(15, s * 0.16);
        cone.lineTo(15, s * 0.84);
        cone.lineTo(8, s * 0.62);
        cone.lineTo(3, s * 0.62);
        cone.closeSubpath();
        QLinearGradient g(0, s * 0.16, 0, s * 0.84);
        g.setColorAt(0, QColor(120, 130, 150));
        g.setColorAt(0.5, QColor(40, 44, 56));
        g.setColorAt(1, QColor(20, 20, 28));
        p.setPen(QPen(QColor(10, 10, 16), 1));
        p.setBrush(g);
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 60, 160), 1.4));
        // drawArc counts in sixteenths of a degree; this runs from -50 to 50 degrees, facing
        // right.
        p.drawArc(QRectF(11, s * 0.3, 8, s * 0.4), -50 * 16, 100 * 16);
        for (int i = 0; i < 5; ++i) {
            QRectF seg(22, s - 5 - i * 4.6, 5, 3.4);
            p.setPen(QPen(QColor(30, 30, 30), 0.6));
            // Segments stack upwards from i = 0; the top one stays dull to look unlit.
            p.setBrush(i < 4 ? levelColour(i / 4.0) : QColor(90, 60, 60));
            p.drawRect(seg);
        }
        break;
    }
    case 2: { // segmented meter, green to red
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(16, 16, 16));
        p.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 3, 3);
        const int segs = 8;
        int lit[2] = {6, 5};
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < segs; ++i) {
                QRectF r(5 + c * 10.5, s - 6 - i * 2.85 - 1.9, 8.5, 1.9);
                // Colour follows the position on the scale, so an unlit segment is a dim version
                // of its own lit colour.
                QColor col = levelColour(i / double(segs - 1));
                if (i >= lit[c])
                    col = col.darker(330);
                p.setBrush(col);
                p.drawRect(r);
            }
        break;
    }
    case 3: { // coloured column
        QRectF frame(8.5, 2.5, 12, s - 5);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(30, 30, 60));
        p.drawRect(frame);
        // Runs bottom to top over the whole frame, but the column fills just the lower 70 percent,
        // so its top ends between green and yellow.
        QLinearGradient g(0, frame.bottom(), 0, frame.top());
        g.setColorAt(0, QColor(20, 60, 230));
        g.setColorAt(0.35, QColor(0, 210, 230));
        g.setColorAt(0.6, QColor(40, 230, 40));
        g.setColorAt(0.8, QColor(255, 230, 0));
        g.setColorAt(1, QColor(240, 30, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(frame.left() + 1.5, frame.top() + frame.height() * 0.3, frame.width() - 3,
                          frame.height() * 0.7 - 1.5));
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRect(QRectF(frame.left() + 2, frame.top() + frame.height() * 0.3, 2.5, frame.height() * 0.7 - 2));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        for (int i = 1; i < 6; ++i)
            p.drawLine(QPointF(4, 2.5 + i * (s - 5) / 6), QPointF(7, 2.5 + i * (s - 5) / 6));
        break;
    }
    case 4: { // round dial
        QPointF c(s / 2, s / 2 + 1);
        double r = s / 2 - 2;
        QRadialGradient face(c - QPointF(3, 4), r * 1.3);
        face.setColorAt(0, QColor(255, 252, 236));
        face.setColorAt(1, QColor(200, 190, 160));
        p.setPen(QPen(QColor(60, 50, 30), 1.4));
        p.setBrush(face);
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(220, 30, 20), 2.2, Qt::SolidLine, Qt::FlatCap));
        QRectF arc(c.x() - r + 3, c.y() - r + 3, 2 * r - 6, 2 * r - 6);
        p.drawArc(arc, 10 * 16, 40 * 16);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        for (int i = 0; i <= 6; ++i) {
            // Seven ticks from 150 down to 30 degrees in steps of 20; the red arc from 10 to 50
            // marks the high end.
            double a = (150 - i * 20) * kPi / 180;
            p.drawLine(c + QPointF(std::cos(a), -std::sin(a)) * (r - 1.5), c + QPointF(std::cos(a), -std::sin(a)) * (r - 4.5));
        }
        double a = 70 * kPi / 180;
        p.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(0, 3), c + QPointF(std::cos(a), -std::sin(a)) * (r - 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(c + QPointF(0, 3), 2.2, 2.2);
        break;
    }
    default: { // flame-shaped level
        QPainterPath flame;
        // The last curve returns to this point, which closes the outline.
        flame.moveTo(s / 2, s - 2);
        flame.cubicTo(3, s - 3, 2, s * 0.55, 9, s * 0.38);
        flame.cubicTo(9, s * 0.55, 12, s * 0.55, 12, s * 0.45);
        flame.cubicTo(11, s * 0.3, 15, s * 0.15, 17, 2);
        flame.cubicTo(19, s * 0.3, 27, s * 0.45, 25, s * 0.7);
        flame.cubicTo(24, s - 4, 20, s - 2, s / 2, s - 2);
        QLinearGradient g(0, s, 0, 0);
        g.setColorAt(0, QColor(255, 250, 160));
        g.setColorAt(0.3, QColor(255, 200, 0));
        g.setColorAt(0.65, QColor(250, 100, 0));
        g.setColorAt(1, QColor(200, 20, 0));
        p.setPen(QPen(QColor(120, 20, 0), 1));
        p.setBrush(g);
        p.drawPath(flame);
        p.setPen(QPen(QColor(120, 30, 0, 160), 0.8));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(8, s - 2 - i * 6), QPointF(21, s - 2 - i * 6));
        break;
    }
    }
    return img;
}

QImage MainIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // IconFrom turns this alpha into the icon's mask, so the background must start out clear.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    double s = size;
    // All measures are fractions of the size, so 16 and 32 pixels share one design. Arrow heads
    // reach 0.38 + 0.11 = 0.49 of it, just short of the border.
    DrawRotationRing(p, QPointF(s / 2, s / 2), s * 0.38, s * 0.11);
    DrawMonitor(p, QRectF(s * 0.24, s * 0.26, s * 0.52, s * 0.46));
    return img;
}

QImage UninstallIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    double s = size;
    // A blue picture in a frame...
    QRectF pic(s * 0.1, s * 0.16, s * 0.8, s * 0.66);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0, QColor(20, 40, 150));
    sky.setColorAt(1, QColor(90, 160, 250));
    p.setPen(QPen(QColor(20, 20, 60), std::max(1.0, s / 24)));
    p.setBrush(sky);
    p.drawRect(pic);
    QPainterPath hills;
    hills.moveTo(pic.bottomLeft());
    hills.lineTo(pic.left(), pic.top() + pic.height() * 0.65);
    hills.quadTo(pic.center().x(), pic.top() + pic.height() * 0.35, pic.right(), pic.top() + pic.height() * 0.7);
    hills.lineTo(pic.bottomRight());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 30, 110));
    p.drawPath(hills);
    // ...crossed out by a red circle.
    QPointF c(s / 2, s / 2);
    double r = s * 0.4, w = s * 0.11;
    p.setBrush(Qt::NoBrush);
    // The dark stroke is wider than the red one above it, which leaves a rim of 0.8 pixels per
    // side at size 32. Circle and bar are both drawn dark before either is red, so no rim cuts
    // through the red where they meet.
    p.setPen(QPen(QColor(120, 0, 0), w + std::max(1.0, s / 20)));
    p.drawEllipse(c, r, r);
    // 0.7071 is the sine of 45 degrees, which puts both ends of the bar on the circle.
    p.drawLine(c + QPointF(-r, -r) * 0.7071, c + QPointF(r, r) * 0.7071);
    p.setPen(QPen(QColor(230, 20, 20), w));
    p.drawEllipse(c, r, r);
    p.drawLine(c + QPointF(-r, -r) * 0.7071, c + QPointF(r, r) * 0.7071);
    return img;
}

} // namespace assetgen
