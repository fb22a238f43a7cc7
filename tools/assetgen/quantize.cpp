/*
 * Turns a true-colour picture into 8-bit palette indices and back. Quantize gathers the pixels
 * that are not exact colours, splits them into boxes by median cut, averages each box into a
 * palette entry and moves those entries towards the samples with k-means. It then maps the picture
 * row by row, passing each rounding error on to neighbouring pixels. The exact colours hold the
 * first palette slots through all these steps and the computed entries follow them, so slot order
 * must not change on the way.
 */
#include "quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace assetgen {
namespace {

// A group of samples that ends up as one palette entry. Boxes are never empty here: the first is
// made only when samples exist and only boxes of two or more are halved, so the averaging can
// divide by the size.
struct Box {
    std::vector<std::array<int, 3>> px;
    int Range(int c) const
    {
        int lo = 255, hi = 0;
        for (auto &p : px) {
            lo = std::min(lo, p[c]);
            hi = std::max(hi, p[c]);
        }
        return hi - lo;
    }
};

// Looks only at entries from `from` on and keeps the lower index on a tie. If no entry lies there
// it returns `from` itself, which is no valid index, so callers check first that one exists.
int Nearest(const std::vector<std::array<double, 3>> &pal, double r, double g, double b, size_t from = 0)
{
    int best = static_cast<int>(from);
    double bd = std::numeric_limits<double>::max();
    for (size_t i = from; i < pal.size(); ++i) {
        // Weighted distance: the eye is most sensitive to green.
        double dr = pal[i][0] - r, dg = pal[i][1] - g, db = pal[i][2] - b;
        // A difference of 10 costs 400 in green, 300 in red and 200 in blue. Only comparisons
        // follow, so no square root is taken.
        double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bd) {
            bd = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

Indexed Quantize(const QImage &source, int colours, const std::vector<QRgb> &exact, bool dither)
{
    // RGB32 stores one QRgb per pixel, which the scan line casts below rely on.
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    Indexed out;
    out.width = image.width();
    out.height = image.height();

    auto isExact = [&](QRgb c) {
        for (QRgb e : exact)
            if ((e & 0xFFFFFF) == (c & 0xFFFFFF))
                return true;
        return false;
    };

    // Exact pixels stay out of the samples, so they neither pull the averages nor use up a free
    // entry.
    std::vector<std::array<int, 3>> samples;
    samples.reserve(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            if (!isExact(line[x]))
                samples.push_back({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
    }

    // Exact colours count against the budget: 256 colours with 2 exact ones leave 254 to compute.
    int free = colours - static_cast<int>(exact.size());
    std::vector<Box> boxes;
    if (!samples.empty() && free > 0)
        boxes.push_back(Box{samples});
    while (static_cast<int>(boxes.size()) < free) {
        // Split the box with the widest colour range, weighted by its population.
        int pick = -1;
        double score = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].px.size() < 2)
                continue;
            int r = std::max({boxes[i].Range(0), boxes[i].Range(1), boxes[i].Range(2)});
            // The square root damps the population: range 40 over 100 pixels scores 400, range 20
            // over 900 pixels scores 600 and is split first.
            double s = r * std::sqrt(double(boxes[i].px.size()));
            if (r > 0 && s > score) {
                score = s;
                pick = static_cast<int>(i);
            }
        }
        // Boxes of a single colour have range 0 and are never picked, so a picture with few
        // colours ends here with fewer entries than asked for.
        if (pick < 0)
            break;
        // This reference points into the vector, so it must not be used after the push_back below,
        // which may move the storage.
        Box &b = boxes[pick];
        int ch = 0;
        for (int c = 1; c < 3; ++c)
            if (b.Range(c) > b.Range(ch))
                ch = c;
        std::sort(b.px.begin(), b.px.end(), [ch](auto &l, auto &r) { return l[ch] < r[ch]; });
        Box other;
        // The cut is by count, not by value: of 5 samples 2 stay and 3 move. The upper part is
        // copied before the resize drops it.
        other.px.assign(b.px.begin() + b.px.size() / 2, b.px.end());
        b.px.resize(b.px.size() / 2);
        boxes.push_back(std::move(other));
    }

    std::vector<std::array<double, 3>> pal;
    for (QRgb e : exact)
        pal.push_back({double(qRed(e)), double(qGreen(e)), double(qBlue(e))});
    size_t fixed = pal.size();
    for (auto &b : boxes) {
        std::array<double, 3> m{0, 0, 0};
        for (auto &p : b.px)
            for (int c = 0; c < 3; ++c)
                m[c] += p[c];
        for (int c = 0; c < 3; ++c)
            m[c] /= double(b.px.size());
        pal.push_back(m);
    }

    // A few k-means rounds over a subsample pull the entries onto the real clusters.
    if (pal.size() > fixed) {
        // With 200000 samples the step is 3, so about 66667 of them are looked at in each round.
        size_t step = std::max<size_t>(1, samples.size() / 60000);
        for (int round = 0; round < 4; ++round) {
            std::vector<std::array<double, 4>> acc(pal.size(), {0, 0, 0, 0});
            for (size_t i = 0; i < samples.size(); i += step) {
                auto &s = samples[i];
                // The exact entries compete here too, so samples nearest to one do not shift a
                // free entry. Only free entries are moved below, and one that attracted no samples
                // keeps its place.
                int n = Nearest(pal, s[0], s[1], s[2]);
                for (int c = 0; c < 3; ++c)
                    acc[n][c] += s[c];
                acc[n][3] += 1;
            }
            for (size_t i = fixed; i < pal.size(); ++i)
                if (acc[i][3] > 0)
                    for (int c = 0; c < 3; ++c)
                        pal[i][c] = acc[i][c] / acc[i][3];
        }
    }

    out.palette.assign(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < pal.size() && i < 256; ++i)
        out.palette[i] = qRgb(int(std::lround(pal[i][0])), int(std::lround(pal[i][1])), int(std::lround(pal[i][2])));
    // Matching uses the rounded palette, so the error passed on is measured against the colour
    // really stored.
    std::vector<std::array<double, 3>> q;
    for (size_t i = 0; i < pal.size(); ++i)
        q.push_back({double(qRed(out.palette[i])), double(qGreen(out.palette[i])), double(qBlue(out.palette[i]))});

    out.pixels.assign(size_t(out.width) * out.height, 0);
    // Two error rows, swapped by y % 2. Pixel x uses cell x + 1, and the spare cell at each end
    // takes the errors that fall outside the picture.
    std::vector<std::array<double, 3>> err(size_t(out.width + 2) * 2, {0, 0, 0});
    for (int y = 0; y < out.height; ++y) {
        auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *cur = &err[size_t(y % 2) * (out.width + 2)];
        auto *next = &err[size_t((y + 1) % 2) * (out.width + 2)];
        // This row was the current one a line earlier, so its used errors must go before new ones
        // are added.
        for (int x = 0; x < out.width + 2; ++x)
            next[x] = {0, 0, 0};
        for (int x = 0; x < out.width; ++x) {
            QRgb c = line[x];
            int idx;
            if (isExact(c)) {
                // Error that arrived at an exact pixel is dropped and none is passed on. If a
                // colour is listed twice, the later slot wins.
                idx = 0;
                for (size_t i = 0; i < exact.size(); ++i)
                    if ((exact[i] & 0xFFFFFF) == (c & 0xFFFFFF))
                        idx = static_cast<int>(i);
            } else {
                double r = qRed(c) + cur[x + 1][0], g = qGreen(c) + cur[x + 1][1], b = qBlue(c) + cur[x + 1][2];
                r = std::clamp(r, 0.0, 255.0);
                g = std::clamp(g, 0.0, 255.0);
                b = std::clamp(b, 0.0, 255.0);
                // Dither only among the free entries so key colours never appear by accident.
                idx = q.size() > fixed ? Nearest(q, r, g, b, fixed) : 0;
                if (dither) {
                    // An error of 16 gives 7 to the right, 3 below left, 5 below and 1 below
                    // right, so nothing is lost inside the picture.
                    double e[3] = {r - q[idx][0], g - q[idx][1], b - q[idx][2]};
                    for (int k = 0; k < 3; ++k) {
                        cur[x + 2][k] += e[k] * 7 / 16;
                        next[x][k] += e[k] * 3 / 16;
                        next[x + 1][k] += e[k] * 5 / 16;
                        next[x + 2][k] += e[k] * 1 / 16;
                    }
                }
            }
            out.pixels[size_t(y) * out.width + x] = static_cast<uint8_t>(idx);
        }
    }
    return out;
}

// The palette must have an entry for each index used; a full 256-entry palette covers every
// uint8_t value.
QImage ToImage(const Indexed &indexed)
{
    QImage img(indexed.width, indexed.height, QImage::Format_RGB32);
    for (int y = 0; y < indexed.height; ++y)
        for (int x = 0; x < indexed.width; ++x)
            img.setPixel(x, y, indexed.palette[indexed.pixels[size_t(y) * indexed.width + x]]);
    return img;
}

} // namespace assetgen
