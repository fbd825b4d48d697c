#include "engine/platform/flat_triangles.h"

#include <algorithm>

namespace cascade {
namespace {
constexpr int64_t kNarrow = 24;  // pixels

struct Point {
    int64_t x, y;
};

// (b - a) x (c - a)
int64_t Cross(Point a, Point b, Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// floor(n / d) for a numerator that changes by the same amount every row: a quotient and a
// remainder stepped along, so a row costs no division.
struct SteppedQuotient {
    int64_t quotient = 0, remainder = 0, divisor = 1, stepQuotient = 0, stepRemainder = 0;
    SteppedQuotient() = default;
    SteppedQuotient(int64_t n, int64_t d, int64_t step) : divisor(d) {
        quotient = FloorDiv(n, d);
        remainder = n - quotient * d;
        stepQuotient = FloorDiv(step, d);
        stepRemainder = step - stepQuotient * d;
    }
    void Next() {
        quotient += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= divisor) remainder -= divisor, ++quotient;
    }
};
}  // namespace

void FillFlatTriangle(const FlatTarget& target, const int x[3], const int y[3], uint32_t pixel) {
    // Twice the pixel coordinates, so that pixel centres are whole numbers too.
    Point d[3];
    for (int i = 0; i < 3; ++i) d[i] = {int64_t(x[i]) * 2, int64_t(y[i]) * 2};
    int64_t area = Cross(d[0], d[1], {d[2].x, d[2].y});
    if (area == 0) return;
    bool clockwise = area > 0;

    int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    // The pixels whose centres can be inside: [min, max) in whole pixels, within the clip.
    int64_t left = std::max<int64_t>({minX / 2, 0, target.clipX});
    int64_t top = std::max<int64_t>({minY / 2, 0, target.clipY});
    int64_t right = std::min<int64_t>({maxX / 2, target.width, int64_t(target.clipX) + target.clipW});
    int64_t bottom = std::min<int64_t>({maxY / 2, target.height, int64_t(target.clipY) + target.clipH});
    if (left >= right || top >= bottom) return;

    // Edge i is the one opposite corner i; inside where every edge's value plus its bias is >= 0.
    const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int64_t atRow[3], perX[3], perY[3], bias[3];
    Point start{left * 2 + 1, top * 2 + 1};
    for (int i = 0; i < 3; ++i) {
        Point a = d[edges[i][0]], b = d[edges[i][1]];
        int64_t sign = clockwise ? 1 : -1;
        atRow[i] = sign * Cross(a, b, start);
        perX[i] = sign * (a.y - b.y) * 2;
        perY[i] = sign * (b.x - a.x) * 2;
        bias[i] = TopLeft(a, b, clockwise) ? 0 : -1;
    }
    auto* row = reinterpret_cast<uint8_t*>(target.pixels) + top * int64_t(target.pitch);
    int64_t width = right - left;
    if (width <= kNarrow) {
        // Narrow: walk each row to the span and along it, as cheap as the divisions it saves.
        for (int i = 0; i < 3; ++i) atRow[i] += bias[i];
        for (int64_t py = top; py < bottom; ++py, row += target.pitch) {
            int64_t w0 = atRow[0], w1 = atRow[1], w2 = atRow[2], k = 0;
            while (k < width && (w0 < 0 || w1 < 0 || w2 < 0)) ++k, w0 += perX[0], w1 += perX[1], w2 += perX[2];
            uint32_t* span = reinterpret_cast<uint32_t*>(row) + left;
            while (k < width && w0 >= 0 && w1 >= 0 && w2 >= 0)
                span[k++] = pixel, w0 += perX[0], w1 += perX[1], w2 += perX[2];
            for (int i = 0; i < 3; ++i) atRow[i] += perY[i];
        }
        return;
    }
    // Wide: per edge, the first or last pixel of a row it allows, stepped from row to row: pixel
    // k is inside the edge where value + perX * k >= 0.
    SteppedQuotient bound[3];
    enum class Kind { From, To, Level } kind[3];
    for (int i = 0; i < 3; ++i) {
        int64_t value = atRow[i] + bias[i];
        if (perX[i] > 0) {
            kind[i] = Kind::From;  // k >= ceil(-value / perX)
            bound[i] = SteppedQuotient(-value + perX[i] - 1, perX[i], -perY[i]);
        } else if (perX[i] < 0) {
            kind[i] = Kind::To;  // k <= floor(value / -perX)
            bound[i] = SteppedQuotient(value, -perX[i], perY[i]);
        } else {
            kind[i] = Kind::Level;  // a horizontal edge: its value itself, row by row
            bound[i] = SteppedQuotient(value, 1, perY[i]);
        }
    }
    int64_t last = width - 1;
    for (int64_t py = top; py < bottom; ++py, row += target.pitch) {
        int64_t from = 0, to = last;
        for (int i = 0; i < 3; ++i) {
            switch (kind[i]) {
                case Kind::From:
                    from = std::max(from, bound[i].quotient);
                    break;
                case Kind::To:
                    to = std::min(to, bound[i].quotient);
                    break;
                case Kind::Level:
                    if (bound[i].quotient < 0) to = -1;
                    break;
            }
            bound[i].Next();
        }
        if (from > to) continue;
        uint32_t* span = reinterpret_cast<uint32_t*>(row) + left;
        std::fill(span + from, span + to + 1, pixel);
    }
}

}  // namespace cascade
