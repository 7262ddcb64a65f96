// SPDX-License-Identifier: GPL-3.0-or-later
// Picture scaling (see resampler.h).
#include "avatars/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qo::avatars {

namespace {

// Scales pictures by giving each output column and row a short list of weighted source pixels and
// summing them in two passes. resampleRegion gets these lists from axisTaps for the wanted region,
// runs the horizontal pass into a middle picture and the vertical pass from there into the result.
// The weights are worked out in floating point once per column or row, while the pixel loops use
// integers only. Each list adds up to exactly kOne, so a flat area keeps its value.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

double sinc(double x)
{
    // The limit at 0 is 1, but the formula below would divide 0 by 0 there.
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// The kernel's reach in units of t.
double radius(ScaleFilter f)
{
    switch (f) {
    case ScaleFilter::Boxy:
    case ScaleFilter::Draft: return 0.5;
    case ScaleFilter::Norm:
    case ScaleFilter::Sharp: return 1.0;
    case ScaleFilter::Spline:
    case ScaleFilter::Mitchell: return 2.0;
    case ScaleFilter::Lanczos: return 3.0;
    }
    return 1.0;
}

double kernel(ScaleFilter f, double t)
{
    const double a = std::abs(t);
    switch (f) {
    case ScaleFilter::Boxy:
    // The half-open range gives a sample midway between two pixels to one of them. Going from 2 to
    // 3 pixels, output 1 has u = 0.5: pixel 0 is at t = -0.5 and counts, pixel 1 is at 0.5 and
    // does not.
    case ScaleFilter::Draft: return t >= -0.5 && t < 0.5 ? 1.0 : 0.0;
    case ScaleFilter::Norm: return a < 1.0 ? 1.0 - a : 0.0;
    case ScaleFilter::Sharp: return a < 1.0 ? (1.0 + std::cos(std::numbers::pi * t)) / 2.0 : 0.0;
    case ScaleFilter::Spline:
        // At scale 1 this kernel still softens: the pixel itself weighs 4/6 and each neighbour
        // 1/6.
        if (a < 1.0)
            return (4.0 - 6.0 * a * a + 3.0 * a * a * a) / 6.0;
        if (a < 2.0)
            return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
        return 0.0;
    case ScaleFilter::Lanczos: return a < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
    case ScaleFilter::Mitchell: {
        constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (a < 1.0)
            return ((12 - 9 * B - 6 * C) * a * a * a + (-18 + 12 * B + 6 * C) * a * a + (6 - 2 * B)) / 6.0;
        if (a < 2.0)
            return ((-B - 6 * C) * a * a * a + (6 * B + 30 * C) * a * a + (-12 * B - 48 * C) * a + (8 * B + 24 * C)) /
                   6.0;
        return 0.0;
    }
    }
    return 0.0;
}

// The taps of one output pixel: source indexes first.. (clamped at use) with 14-bit weights.
struct Taps {
    int first = 0;
    std::vector<int> w;
    std::vector<int> at; // the source index of each weight, edge pixels repeated
};

Taps tapsFor(int d, int srcLen, int dstLen, ScaleFilter filter)
{
    const double f = double(dstLen) / double(srcLen);
    const double u = (d + 0.5) / f - 0.5;
    Taps taps;
    if (filter == ScaleFilter::Boxy) {
        // Nearest pixel: going from 2 to 4 pixels, output 1 has u = 0.25 and takes source 0,
        // output 2 has u = 0.75 and takes source 1.
        taps.first = int(std::floor(u + 0.5));
        taps.w = {kOne};
        return taps;
    }
    // Shrinking widens the kernel so that no source pixel is skipped; enlarging leaves it at its
    // own width. Norm from 4 to 2 pixels, output 0: u = 0.5, m = 0.5, reach 2, so the taps are -1
    // to 2 with raw weights 0.25, 0.75, 0.75, 0.25, which become 2048, 6144, 6144, 2048.
    const double m = std::min(1.0, f);
    const double reach = radius(filter) / m;
    const int lo = int(std::ceil(u - reach));
    const int hi = int(std::floor(u + reach));
    std::vector<double> raw;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
        const double k = kernel(filter, (i - u) * m);
        raw.push_back(k);
        sum += k;
    }
    // This also keeps the normalising division below from dividing by zero.
    if (sum == 0.0) { // nothing under the kernel: the nearest pixel
        taps.first = int(std::floor(u + 0.5));
        taps.w = {kOne};
        return taps;
    }
    taps.first = lo;
    taps.w.resize(raw.size());
    int total = 0;
    std::size_t largest = 0;
    for (std::size_t j = 0; j < raw.size(); ++j) {
        taps.w[j] = int(std::lround(raw[j] / sum * kOne));
        total += taps.w[j];
        if (taps.w[j] > taps.w[largest])
            largest = j;
    }
    // Three equal weights round to 5461 each, 16383 in all; the missing 1 goes to the first of
    // them, since only a strictly larger weight moves the index.
    taps.w[largest] += kOne - total; // the rounding remainder
    return taps;
}

std::vector<Taps> axisTaps(int srcLen, int dstLen, int from, int count, ScaleFilter filter)
{
    std::vector<Taps> out;
    out.reserve(std::size_t(std::max(0, count)));
    // d counts from the start of the whole scaled picture, not of the region, so a region's pixels
    // equal those of a full scaling.
    for (int d = from; d < from + count; ++d) {
        Taps t = tapsFor(d, srcLen, dstLen, filter);
        t.at.resize(t.w.size());
        for (std::size_t j = 0; j < t.w.size(); ++j)
            t.at[j] = std::clamp(t.first + int(j), 0, srcLen - 1);
        out.push_back(std::move(t));
    }
    return out;
}

// Sums fit 32 bits: the weights' magnitudes add up to well under 2^17, times 255.
int clampByte(int sum)
{
    // Adding half of kOne rounds to nearest. Lanczos and Mitchell have negative lobes, so a sum
    // can fall below 0 or pass 255 next to a hard edge, and the clamp catches both.
    return std::clamp((sum + (kOne / 2)) >> kWeightBits, 0, 255);
}

// The weighted sum of one row's pixels at the taps.
QRgb weighted(const Taps &t, const QRgb *pixels)
{
    int a = 0, r = 0, g = 0, b = 0;
    const int *w = t.w.data();
    const int *at = t.at.data();
    for (std::size_t j = 0, n = t.w.size(); j < n; ++j) {
        const QRgb c = pixels[at[j]];
        a += w[j] * int(c >> 24);
        r += w[j] * int((c >> 16) & 0xff);
        g += w[j] * int((c >> 8) & 0xff);
        b += w[j] * int(c & 0xff);
    }
    return qRgba(clampByte(r), clampByte(g), clampByte(b), clampByte(a));
}

} // namespace

QSize scaledSize(QSize source, double scale)
{
    // A width of 10 at 0.25 gives 3; a width of 1 at 0.1 would give 0 and is raised to 1.
    return {std::max(1, int(std::floor(source.width() * scale + 0.5))),
            std::max(1, int(std::floor(source.height() * scale + 0.5)))};
}

QImage resampleRegion(const QImage &sourceIn, double scale, ScaleFilter filter, QRect region)
{
    QImage out(region.size(), QImage::Format_ARGB32);
    // A null source has to leave here, as its zero width and height would be divisors in tapsFor.
    if (region.isEmpty() || sourceIn.isNull())
        return out;
    const QImage source = sourceIn.convertToFormat(QImage::Format_ARGB32);
    const int W = source.width(), H = source.height();
    const QSize S = scaledSize(source.size(), scale);
    const std::vector<Taps> xs = axisTaps(W, S.width(), region.left(), region.width(), filter);
    std::vector<Taps> ys = axisTaps(H, S.height(), region.top(), region.height(), filter);
    // The source rows the vertical pass reads.
    int rowLo = H - 1, rowHi = 0;
    // The limits start crossed over, at the last and the first row, so the first list sets both.
    // Clamping matches the repeated edge rows: a tap at row -1 needs row 0.
    for (const Taps &t : ys) {
        rowLo = std::min(rowLo, std::clamp(t.first, 0, H - 1));
        rowHi = std::max(rowHi, std::clamp(t.first + int(t.w.size()) - 1, 0, H - 1));
    }
    // Must follow the search for rowLo. Afterwards the indexes in at count rows of the middle
    // picture, while first still refers to the source.
    for (Taps &t : ys) // rows of the middle picture, which starts at rowLo
        for (int &i : t.at)
            i -= rowLo;
    // Horizontal pass first, over those rows and the region's columns only.
    const int rows = rowHi - rowLo + 1;
    const int cols = region.width();
    std::vector<QRgb> mid(std::size_t(rows) * std::size_t(cols));
    for (int y = rowLo; y <= rowHi; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *dst = mid.data() + std::size_t(y - rowLo) * std::size_t(cols);
        for (int x = 0; x < cols; ++x)
            dst[x] = weighted(xs[std::size_t(x)], line);
    }
    // Vertical pass row by row: each tap's middle row is added whole into the sums.
    std::vector<int> sums(std::size_t(cols) * 4);
    for (int y = 0; y < region.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const Taps &t = ys[std::size_t(y)];
        for (std::size_t j = 0; j < t.w.size(); ++j) {
            const int w = t.w[j];
            const QRgb *row = mid.data() + std::size_t(t.at[j]) * std::size_t(cols);
            int *s = sums.data();
            for (int x = 0; x < cols; ++x, s += 4) {
                const QRgb c = row[x];
                s[0] += w * int(c >> 24);
                s[1] += w * int((c >> 16) & 0xff);
                s[2] += w * int((c >> 8) & 0xff);
                s[3] += w * int(c & 0xff);
            }
        }
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const int *s = sums.data();
        // The sums lie in the order alpha, red, green, blue, but qRgba takes alpha last.
        for (int x = 0; x < cols; ++x, s += 4)
            line[x] = qRgba(clampByte(s[1]), clampByte(s[2]), clampByte(s[3]), clampByte(s[0]));
    }
    return out;
}

QImage resample(const QImage &source, double scale, ScaleFilter filter)
{
    return resampleRegion(source, scale, filter, QRect(QPoint(0, 0), scaledSize(source.size(), scale)));
}

} // namespace qo::avatars
