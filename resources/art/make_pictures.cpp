// Draws the program's pictures: the start-up backdrop (the title over a night
// sky with a moth), the pictures shown when a game cannot start (one per
// reason), and the window icon. Written as PNG data with the ".quilpic"
// extension, which the image library recognises by content.
//
// Build and run through scripts/make-pictures; the font is only used here, to
// set the lettering into the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 255 as floats, so many faint layers can pile up without rounding loss
// until Save turns them into bytes.
struct Color {
    float r, g, b;
};

// Clamping t means a value outside 0..1 gives one of the two end colours, not one beyond them.
Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A floating-point canvas; everything is painted with coverage in 0..1.
struct Canvas {
    int w, h;
    // Rows from top to bottom, so pixel (x, y) is at y * w + x; the canvas starts out black.
    std::vector<Color> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height, Color{0, 0, 0}) {}

    // Moves the pixel towards c by the share a. Positions off the canvas are ignored, so callers
    // may draw shapes that hang over an edge.
    void Blend(int x, int y, Color c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        Color& d = px[size_t(y) * w + x];
        d = Mix(d, c, std::min(a, 1.0f));
    }
    // Adds light instead of covering what is there: overlapping glows grow brighter, and each
    // channel stops at 255.
    void Add(int x, int y, Color c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        Color& d = px[size_t(y) * w + x];
        d.r = std::min(255.0f, d.r + c.r * a);
        d.g = std::min(255.0f, d.g + c.g * a);
        d.b = std::min(255.0f, d.b + c.b * a);
    }

    // Fills every pixel whose signed distance (negative inside) is below zero,
    // with one pixel of soft edge.
    template <class Dist>
    void Shape(float x0, float y0, float x1, float y1, Color c, float alpha, Dist dist) {
        // The box is widened by two pixels because int() drops the fraction and the soft edge
        // reaches half a pixel outside the shape; it is then cut to the canvas.
        int ax = std::max(0, int(x0) - 2), ay = std::max(0, int(y0) - 2);
        int bx = std::min(w - 1, int(x1) + 2), by = std::min(h - 1, int(y1) + 2);
        for (int y = ay; y <= by; y++)
            for (int x = ax; x <= bx; x++) {
                // The distance is measured at the pixel's centre, hence the half pixel.
                float d = dist(x + 0.5f, y + 0.5f);
                // Distance becomes coverage: -0.5 or less gives 1, 0 (the edge through the centre)
                // gives 0.5, and 0.5 or more gives 0.
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, c, cover * alpha);
            }
    }

    void Circle(float cx, float cy, float r, Color c, float alpha = 1) {
        Shape(cx - r, cy - r, cx + r, cy + r, c, alpha,
              [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    }

    // An ellipse with radii rx, ry turned by `angle` radians.
    void Ellipse(float cx, float cy, float rx, float ry, float angle, Color c, float alpha = 1) {
        float cs = std::cos(angle), sn = std::sin(angle);
        // The larger radius bounds the ellipse whatever its angle, so the box needs no turning.
        float R = std::max(rx, ry);
        Shape(cx - R, cy - R, cx + R, cy + R, c, alpha, [&](float x, float y) {
            float u = (x - cx) * cs + (y - cy) * sn;
            float v = -(x - cx) * sn + (y - cy) * cs;
            float k = std::hypot(u / rx, v / ry);
            // k is 1 on the outline. Scaling by the smaller radius gives only an approximate pixel
            // distance: with radii 10 and 5, one pixel past the long end k is 1.1 and the result
            // 0.5, so the edge is softer there.
            return (k - 1) * std::min(rx, ry);
        });
    }

    void Line(float xa, float ya, float xb, float yb, float width, Color c, float alpha = 1) {
        float half = width / 2;
        Shape(std::min(xa, xb) - half, std::min(ya, yb) - half, std::max(xa, xb) + half,
              std::max(ya, yb) + half, c, alpha, [&](float x, float y) {
                  float dx = xb - xa, dy = yb - ya;
                  // t is the nearest point along the segment; clamping it to the ends gives round
                  // caps. The two ends must differ, since the divisor is the squared length.
                  float t = std::clamp(((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                  return std::hypot(x - (xa + t * dx), y - (ya + t * dy)) - half;
              });
    }

    // A wing from its root (xa, ya) to its tip (xb, yb): narrow at the root,
    // widest at `peak` (0..1 along it), rounded at the tip. `grow` widens it
    // all round, for an outline drawn under it.
    void Wing(float xa, float ya, float xb, float yb, float width, float peak, Color c, float grow = 0) {
        float dx = xb - xa, dy = yb - ya;
        float len = std::hypot(dx, dy);
        float ux = dx / len, uy = dy / len;
        // Chosen so that peak raised to it is 0.5, where the sine below reaches its top. For a
        // peak of 0.68 it is about 1.8. The peak must lie strictly between 0 and 1.
        float exponent = std::log(0.5f) / std::log(peak);
        // A generous box: the wing's width can point in any direction, so length, width and
        // outline are added on every side.
        float reach = len + width + grow;
        Shape(std::min(xa, xb) - reach, std::min(ya, yb) - reach, std::max(xa, xb) + reach,
              std::max(ya, yb) + reach, c, 1, [&](float x, float y) {
                  float along = (x - xa) * ux + (y - ya) * uy;
                  float across = std::fabs(-(x - xa) * uy + (y - ya) * ux);
                  float t = along / len;
                  // Before the root and past the tip only the distance to that end counts, which
                  // rounds the outline by `grow`.
                  if (t <= 0) return std::hypot(along, across) - grow;
                  if (t >= 1) return std::hypot(along - len, across) - grow;
                  // The half width is zero at both ends and `width` at the peak; the power 0.7
                  // fills out the sine so the wing is fuller between them.
                  float half = width * std::pow(std::sin(3.14159265f * std::pow(t, exponent)), 0.7f);
                  return across - half - grow;
              });
    }

    void Rect(float x, float y, float rw, float rh, float radius, Color c, float alpha = 1) {
        Shape(x, y, x + rw, y + rh, c, alpha, [&](float px_, float py_) {
            // Symmetry folds the four corners into one. qx and qy are measured from the centre of
            // that corner's arc, so the radius must not exceed half the shorter side. For a 100 by
            // 100 box with radius 10, the middle of the right edge gives qx = 50 - 40 = 10 and qy
            // = -40, hence a distance of 10 - 10 = 0.
            float qx = std::fabs(px_ - (x + rw / 2)) - (rw / 2 - radius);
            float qy = std::fabs(py_ - (y + rh / 2)) - (rh / 2 - radius);
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        });
    }

    // A soft round glow added on top.
    void Glow(float cx, float cy, float r, Color c, float strength) {
        for (int y = std::max(0, int(cy - r)); y < std::min(h, int(cy + r)); y++)
            for (int x = std::max(0, int(cx - r)); x < std::min(w, int(cx + r)); x++) {
                float d = std::hypot(x - cx, y - cy) / r;
                // The strength falls with the square of the remaining distance: halfway out a
                // quarter is left, and at r nothing, so the glow has no visible rim.
                if (d < 1) Add(x, y, c, strength * (1 - d) * (1 - d));
            }
    }
};

// Scrambles the bits by steps that can each be undone, so different inputs give different results.
// Zero maps to zero, which is why Random adds a constant first.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Steps the caller's seed and returns a number from 0 up to but not including 1. The same seed
// gives the same series on each run.
float Random(uint32_t& seed) {
    seed = Hash(seed + 0x9e3779b9U);
    // 24 bits fit a float exactly, so the largest result stays below 1 instead of rounding up to
    // it.
    return float(seed & 0xFFFFFF) / float(0x1000000);
}

// Lettering: the text rendered by the font, blurred for a glow when asked,
// then laid over the canvas centred at (cx, y).
void Text(Canvas& canvas, TTF_Font* font, const std::string& text, float cx, int y, Color c,
          float glowRadius = 0, Color glow = {0, 0, 0}, float glowStrength = 0, float spacing = 0) {
    // Rendered in white because only the alpha, the shape of the letters, is used; the colour is
    // applied when it is laid on the canvas.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return;
    // A known layout puts alpha in the top byte, where the loop below reads it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    int extra = int(spacing * std::max<size_t>(text.size(), 1));
    int w = s->w, h = s->h;
    std::vector<float> alpha(size_t(w) * h);
    for (int yy = 0; yy < h; yy++)
        for (int xx = 0; xx < w; xx++) {
            // The pitch counts bytes and may include padding, so rows are stepped by pitch / 4
            // pixels and not by the width.
            uint32_t p = static_cast<uint32_t*>(s->pixels)[yy * (s->pitch / 4) + xx];
            alpha[size_t(yy) * w + xx] = float(p >> 24) / 255.0f;
        }
    SDL_FreeSurface(s);
    int left = int(cx - (w + extra) / 2.0f);
    if (glowRadius > 0) {
        int g = int(glowRadius);
        // The glow spreads g pixels beyond the text on every side, so the loops start before it
        // and end after it.
        for (int yy = -g; yy < h + g; yy++)
            for (int xx = -g; xx < w + g; xx++) {
                float sum = 0;
                int count = 0;
                // Averages a square around the pixel, taking every second sample to save work: a
                // radius of 14 gives 15 by 15, or 225 samples.
                for (int dy = -g; dy <= g; dy += 2)
                    for (int dx = -g; dx <= g; dx += 2) {
                        int sx = xx + dx, sy = yy + dy;
                        // Samples outside the text count as empty, so the average, and with it the
                        // glow, fades out around the lettering.
                        count++;
                        if (sx >= 0 && sy >= 0 && sx < w && sy < h) sum += alpha[size_t(sy) * w + sx];
                    }
                canvas.Add(left + xx, y + yy, glow, glowStrength * sum / count);
            }
    }
    // The letters go on after the glow, which would otherwise brighten them too.
    for (int yy = 0; yy < h; yy++)
        for (int xx = 0; xx < w; xx++) canvas.Blend(left + xx, y + yy, c, alpha[size_t(yy) * w + xx]);
}

bool Save(const Canvas& canvas, const std::string& path) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, canvas.w, canvas.h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < canvas.h; y++)
        for (int x = 0; x < canvas.w; x++) {
            const Color& c = canvas.px[size_t(y) * canvas.w + x];
            // Adding 0.5 rounds to the nearest whole value. Clamping comes first, so the most it
            // can see is 255.5, which still becomes 255 and does not wrap to 0.
            auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f) & 0xFF; };
            static_cast<uint32_t*>(out->pixels)[y * (out->pitch / 4) + x] =
                0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    bool ok = IMG_SavePNG(out, path.c_str()) == 0;
    SDL_FreeSurface(out);
    if (!ok) std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), IMG_GetError());
    return ok;
}

// A moth seen from above, wings spread, centred at (cx, cy), `s` pixels per unit.
void Moth(Canvas& c, float cx, float cy, float s, float tilt, bool detailed) {
    const Color wingEdge = {92, 74, 60};
    const Color wingFore = {214, 196, 160};
    const Color wingHind = {190, 160, 128};
    const Color band = {128, 98, 74};
    const Color eye = {60, 40, 36};
    const Color eyeRing = {236, 214, 150};
    const Color body = {110, 84, 64};
    // Turns moth units into canvas pixels: u runs to the right, v towards the tail, so the head
    // has negative v. A positive tilt turns the moth clockwise on the screen.
    auto P = [&](float u, float v, float& x, float& y) {
        float cs = std::cos(tilt), sn = std::sin(tilt);
        x = cx + (u * cs - v * sn) * s;
        y = cy + (u * sn + v * cs) * s;
    };
    // One pass per side; multiplying u by -1 or 1 mirrors the parts.
    for (int side = -1; side <= 1; side += 2) {
        float x, y;
        // Hind wings first, under the fore wings.
        P(side * 0.95f, 0.55f, x, y);
        // The darker, larger ellipse goes first; the wing drawn over it leaves a rim of 0.08 units
        // showing.
        c.Ellipse(x, y, 1.05f * s, 0.72f * s, tilt + side * 0.5f, wingEdge);
        c.Ellipse(x, y, 0.97f * s, 0.64f * s, tilt + side * 0.5f, wingHind);
        if (detailed) {
            P(side * 1.15f, 0.62f, x, y);
            c.Circle(x, y, 0.25f * s, eyeRing);
            c.Circle(x, y, 0.17f * s, eye);
            // The highlight is offset in canvas directions and not through P, so it sits at the
            // upper left of both eye spots instead of being mirrored.
            c.Circle(x - 0.05f * s, y - 0.05f * s, 0.05f * s, Color{240, 240, 230});
        }
        // Fore wings: long, swept forward.
        float rx, ry, tx, ty;
        P(side * 0.12f, -0.35f, rx, ry);
        P(side * 2.55f, -1.05f, tx, ty);
        // The same wing is drawn twice: widened in the edge colour, then at its own size on top,
        // which leaves an outline.
        c.Wing(rx, ry, tx, ty, 0.62f * s, 0.68f, wingEdge, 0.07f * s);
        c.Wing(rx, ry, tx, ty, 0.62f * s, 0.68f, wingFore);
        if (detailed) {
            // Two wavy cross bands and a spot near the tip, along the wing.
            float dx = tx - rx, dy = ty - ry, len = std::hypot(dx, dy);
            // The unit vector across the wing, along which the bands are drawn.
            float nx = -dy / len, ny = dx / len;
            for (float t : {0.42f, 0.7f}) {
                // Repeats the half width formula from Wing with the same width 0.62 and peak 0.68,
                // so the three must change together. The factor 0.92 keeps the bands inside the
                // outline: at t = 0.7 the half width is about 0.62 units and the band reaches
                // 0.57.
                float half = 0.62f * s * std::pow(std::sin(3.14159265f * std::pow(t, std::log(0.5f) / std::log(0.68f))), 0.7f) * 0.92f;
                float mx = rx + dx * t, my = ry + dy * t;
                // Slants each band: one end is moved back and the other forward by 6 percent of
                // the wing's length.
                float lean = 0.12f * len;
                c.Line(mx - nx * half - dx / len * lean * 0.5f, my - ny * half - dy / len * lean * 0.5f,
                       mx + nx * half + dx / len * lean * 0.5f, my + ny * half + dy / len * lean * 0.5f,
                       0.09f * s, band, 0.75f);
            }
            c.Circle(rx + dx * 0.86f, ry + dy * 0.86f, 0.13f * s, band, 0.9f);
            c.Circle(rx + dx * 0.86f, ry + dy * 0.86f, 0.06f * s, eyeRing, 0.9f);
        }
        // Feathered antennae.
        float ax, ay, bx, by;
        P(side * 0.1f, -0.75f, ax, ay);
        P(side * 0.75f, -1.75f, bx, by);
        c.Line(ax, ay, bx, by, 0.06f * s, body);
        if (detailed) {
            for (int k = 1; k < 6; k++) {
                float t = k / 6.0f;
                float mx = ax + (bx - ax) * t, my = ay + (by - ay) * t;
                float fx, fy;
                // Follows the antenna's own line from (0.1, -0.75) to (0.75, -1.75), then steps
                // 0.12 outwards and 0.1 back. If the antenna's ends move, these numbers must
                // follow.
                P(side * (0.1f + 0.65f * t + 0.12f), -0.75f - 1.0f * t + 0.1f, fx, fy);
                c.Line(mx, my, fx, fy, 0.035f * s, body, 0.8f);
            }
        }
    }
    float x, y;
    P(0, 0.2f, x, y);
    // The body comes after both pairs of wings so that it covers their roots.
    c.Ellipse(x, y, 0.2f * s, 0.95f * s, tilt, body);
    P(0, -0.62f, x, y);
    c.Circle(x, y, 0.2f * s, body);
    if (detailed) {
        // Stripes across the abdomen at v = 0.2, 0.42, 0.64 and 0.86, inside the body, which ends
        // at 1.15.
        for (int k = 0; k < 4; k++) {
            float xa, ya, xb, yb;
            P(-0.17f, 0.2f + 0.22f * k, xa, ya);
            P(0.17f, 0.2f + 0.22f * k, xb, yb);
            c.Line(xa, ya, xb, yb, 0.04f * s, Color{80, 60, 46}, 0.8f);
        }
    }
}

// Paints from back to front, as each layer covers the ones before it. The fonts remain the
// caller's.
void Backdrop(TTF_Font* title, TTF_Font* small, const std::string& path) {
    const int W = 768, H = 720;
    Canvas c(W, H);
    // Sky: deep blue at the top to a violet haze over the hills.
    for (int y = 0; y < H; y++) {
        float t = float(y) / H;
        Color top = {6, 8, 30}, mid = {22, 24, 74}, low = {84, 46, 104};
        // Two gradients meet at 55 percent of the height, row 396, where both give the middle
        // colour, so no seam shows.
        Color row = t < 0.55f ? Mix(top, mid, t / 0.55f) : Mix(mid, low, (t - 0.55f) / 0.45f);
        for (int x = 0; x < W; x++) c.px[size_t(y) * W + x] = row;
    }
    // Stars, fewer and fainter near the horizon.
    uint32_t seed = 1988;
    for (int i = 0; i < 420; i++) {
        float x = Random(seed) * W, y = Random(seed) * H * 0.8f;
        float b = Random(seed);
        float fade = 1 - y / (H * 0.8f);
        // Squaring b makes bright stars rare: b = 0.5 gives 0.44 before the fade. The fade then
        // takes off up to 60 percent towards row 576, the lowest a star can be.
        float a = (0.25f + 0.75f * b * b) * (0.4f + 0.6f * fade);
        Color tint = Mix(Color{255, 244, 220}, Color{200, 220, 255}, Random(seed));
        c.Circle(x, y, 0.6f + 1.2f * b * b, tint, a);
        // About 7 stars in 100 pass this and get a cross and a glow.
        if (b > 0.93f) {
            c.Line(x - 6, y, x + 6, y, 0.8f, tint, 0.5f);
            c.Line(x, y - 6, x, y + 6, 0.8f, tint, 0.5f);
            c.Glow(x, y, 10, tint, 0.25f);
        }
    }
    // The moon, with a halo and a few soft craters.
    const float mx = 590, my = 150, mr = 78;
    // Both halos go before the disc, which hides their bright centres and leaves only the ring of
    // light around it.
    c.Glow(mx, my, mr * 3.2f, Color{120, 130, 190}, 0.35f);
    c.Glow(mx, my, mr * 1.6f, Color{220, 220, 240}, 0.3f);
    c.Circle(mx, my, mr, Color{246, 240, 214});
    c.Circle(mx - 24, my - 18, 15, Color{222, 214, 186}, 0.8f);
    c.Circle(mx + 28, my + 20, 22, Color{226, 218, 190}, 0.7f);
    c.Circle(mx - 8, my + 38, 9, Color{220, 212, 182}, 0.8f);
    c.Circle(mx + 34, my - 34, 7, Color{224, 216, 186}, 0.7f);
    // Rolling hills and a line of pines against the haze.
    for (int layer = 0; layer < 3; layer++) {
        Color hill = layer == 0 ? Color{44, 30, 70} : layer == 1 ? Color{26, 20, 48} : Color{10, 10, 24};
        // Each nearer layer sits about 50 pixels lower and is painted later, so it overlaps the
        // one behind.
        float base = H * (0.78f + 0.07f * layer);
        for (int x = 0; x < W; x++) {
            float top = base - 26 * std::sin(x * 0.006f + layer * 1.7f) - 12 * std::sin(x * 0.019f + layer * 2.3f);
            // The first row below the ridge is only partly covered, which smooths the slope: with
            // the ridge at 600.3, row 601 gets 0.7 and the rows below it are solid.
            for (int y = std::max(0, int(top)); y < H; y++) c.Blend(x, y, hill, std::clamp(y - top, 0.0f, 1.0f));
        }
        // The pines belong to the middle ridge: drawn after it, but before the nearest hill, which
        // may hide their feet.
        if (layer == 1) {
            for (int i = 0; i < 28; i++) {
                float x = 12 + i * 27.5f + 9 * std::sin(i * 3.1f);
                // The ridge formula from above with layer 1 put in. The two must match, or the
                // trees float or sink.
                float ground = base - 26 * std::sin(x * 0.006f + 1.7f) - 12 * std::sin(x * 0.019f + 2.3f);
                float th = 26 + 22 * std::fabs(std::sin(i * 1.3f));
                // Four overlapping triangles from the bottom up, their half widths shrinking from
                // 0.34 to 0.13 of the tree's height.
                for (int k = 0; k < 4; k++) {
                    float yk = ground - th * (0.25f + 0.22f * k);
                    float wk = th * (0.34f - 0.07f * k);
                    c.Shape(x - wk, yk - th * 0.3f, x + wk, yk + th * 0.3f, hill, 1, [&](float px_, float py_) {
                        // dy runs from 0 at the triangle's point to 1 at its base. Outside that
                        // range the result 1 means no coverage; inside, the allowed half width
                        // grows with dy.
                        float dy = (py_ - (yk - th * 0.3f)) / (th * 0.6f);
                        if (dy < 0 || dy > 1) return 1.0f;
                        return std::fabs(px_ - x) - wk * dy;
                    });
                }
                // The trunk runs 4 pixels into the ground, so no gap shows on a slope.
                c.Rect(x - 2, ground - th * 0.3f, 4, th * 0.3f + 4, 1, hill);
            }
        }
    }
    // The moth, flying up towards the moon with a faint trail of light.
    for (int i = 0; i < 48; i++) {
        // Along the trail the glows grow from 8 to almost 16 pixels and from 0.04 to almost 0.16
        // in strength; they overlap and add up to a streak.
        float t = i / 48.0f;
        float x = 40 + 170 * t + 30 * std::sin(t * 6.0f), y = 650 - 170 * t;
        c.Glow(x, y, 8 + 8 * t, Color{230, 210, 150}, 0.04f + 0.12f * t);
    }
    c.Glow(262, 468, 110, Color{250, 230, 170}, 0.22f);
    // The tilt of 0.3 leans the head to the right, the side the moon is on.
    Moth(c, 262, 462, 36, 0.3f, true);
    // The title.
    Text(c, title, "QUILLMOTH", W / 2.0f + 4, 206, Color{0, 0, 0}, 0, {}, 0);
    Text(c, title, "QUILLMOTH", W / 2.0f, 200, Color{248, 238, 206}, 14, Color{255, 190, 90}, 0.9f);
    Text(c, small, "an NES emulator  \xC2\xB7  2.5", W / 2.0f, 322, Color{182, 218, 255});
    Save(c, path);
}

// What one error picture says: its headline and two lines of explanation.
struct ErrorWords {
    // The picture's file name without folder or extension; main adds both.
    const char* file;
    const char* headline;
    const char* line1;
    const char* line2;
};

// The words of the error pictures, one per reason a game cannot start. The
// headlines are the on-screen messages of the same faults.
const ErrorWords kErrorWords[] = {
    {"error_mapper", "BOARD NOT SUPPORTED", "This cartridge uses a board (mapper)", "that Quillmoth cannot run."},
    {"error_unreadable", "ERROR GRABBING ROM", "The file is gone, cannot be opened,", "or is too large to be a cartridge."},
    {"error_not_ines", "NOT AN iNES ROM", "The file does not begin with the", "iNES mark: \"NES\" and byte $1A."},
    {"error_truncated", "ROM FILE IS CUT SHORT", "The file holds less than its header", "says the cartridge has."},
    {"error_no_program", "ROM HAS NO PROGRAM", "Its header lists no program ROM,", "so there is nothing to run."},
    {"error_bad_header", "ROM HEADER NOT USABLE", "Its NES 2.0 header asks for sizes", "or a board that cannot be honoured."},
};

// The largest size up to `points` at which `text` is at most `width` wide.
TTF_Font* FitFont(const std::string& file, const char* text, int points, int width) {
    // Tries sizes in steps of 2 and closes each font that is too wide. The caller owns the font
    // returned and must close it.
    for (; points > 12; points -= 2) {
        TTF_Font* font = TTF_OpenFont(file.c_str(), points);
        int w = 0, h = 0;
        if (font && TTF_SizeUTF8(font, text, &w, &h) == 0 && w <= width) return font;
        if (font) TTF_CloseFont(font);
    }
    // The last resort, size 12 when starting from an even size, is not measured, so the text may
    // still be wider than asked.
    return TTF_OpenFont(file.c_str(), points);
}

// Takes the bold font as a file because the headline's size depends on its words; the fonts it
// opens are closed here, while mid and small stay the caller's.
void ErrorPicture(const std::string& boldFile, TTF_Font* mid, TTF_Font* small, const ErrorWords& words,
                  const std::string& path) {
    const int W = 768, H = 720;
    Canvas c(W, H);
    for (int y = 0; y < H; y++) {
        Color row = Mix(Color{40, 14, 22}, Color{14, 8, 18}, float(y) / H);
        for (int x = 0; x < W; x++) c.px[size_t(y) * W + x] = row;
    }
    // Diagonal warning stripes along the top and bottom edges.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (y < 14 || y >= H - 14) {
                // Whole-number division groups x + y into runs of 28, giving diagonal bands: 0 to
                // 27 is yellow, 28 to 55 dark, and so on.
                bool stripe = ((x + y) / 28) % 2 == 0;
                c.Blend(x, y, stripe ? Color{230, 170, 40} : Color{30, 24, 20}, 1);
            }
    // A cartridge: shell, label, grip ridges and the contact edge.
    const float cx = 384, top = 86, cw = 250, ch = 250;
    // The shadow, then each part on top of the last; a later call covers an earlier one, so the
    // order matters.
    c.Rect(cx - cw / 2 + 8, top + 8, cw, ch, 16, Color{0, 0, 0}, 0.5f);
    c.Rect(cx - cw / 2, top, cw, ch, 16, Color{120, 118, 124});
    c.Rect(cx - cw / 2 + 10, top + 10, cw - 20, ch - 20, 10, Color{150, 148, 154});
    c.Rect(cx - cw / 2 + 36, top + 34, cw - 72, 128, 8, Color{28, 26, 34});
    c.Rect(cx - cw / 2 + 44, top + 42, cw - 88, 112, 6, Color{210, 70, 60});
    for (int i = 0; i < 5; i++) c.Rect(cx - cw / 2 + 44, top + 176 + i * 10, cw - 88, 4, 2, Color{112, 110, 118});
    c.Rect(cx - cw / 2 + 20, top + ch - 4, cw - 40, 26, 4, Color{60, 58, 64});
    for (int i = 0; i < 16; i++) c.Rect(cx - cw / 2 + 30 + i * 12.5f, top + ch + 4, 7, 16, 1, Color{214, 176, 70});
    Text(c, mid, "?", cx, int(top + 48), Color{255, 236, 220});
    // The "no" sign over it.
    const float sx = cx + 98, sy = top + 190, sr = 62;
    c.Circle(sx + 4, sy + 4, sr, Color{0, 0, 0}, 0.45f);
    c.Circle(sx, sy, sr, Color{226, 46, 46});
    // The pale disc is 14 pixels smaller, which leaves the red one showing as a ring.
    c.Circle(sx, sy, sr - 14, Color{250, 244, 240});
    // 0.7071 is the sine and cosine of 45 degrees. The bar's ends lie 44 from the centre and its
    // round caps reach 51.5, so they merge into the ring, which spans 48 to 62.
    c.Line(sx - (sr - 18) * 0.7071f, sy - (sr - 18) * 0.7071f, sx + (sr - 18) * 0.7071f,
           sy + (sr - 18) * 0.7071f, 15, Color{226, 46, 46});
    // The words.
    // The headline at 52 points, smaller only when it would not fit between the margins.
    TTF_Font* big = FitFont(boldFile, words.headline, 52, W - 24);
    TTF_Font* full = TTF_OpenFont(boldFile.c_str(), 52);
    // The full-size font is opened only for its height: a smaller headline is moved down by half
    // the difference, so it stays centred in the same line.
    const int y = 396 + (TTF_FontHeight(full) - TTF_FontHeight(big)) / 2;
    Text(c, big, words.headline, W / 2.0f, y, Color{255, 214, 120}, 10, Color{200, 60, 20}, 0.6f);
    TTF_CloseFont(full);
    TTF_CloseFont(big);
    Text(c, small, words.line1, W / 2.0f, 478, Color{236, 230, 236});
    Text(c, small, words.line2, W / 2.0f, 516, Color{236, 230, 236});
    Text(c, small, "Open another ROM to play.", W / 2.0f, 574, Color{182, 218, 255});
    Save(c, path);
}

void Icon(const std::string& path) {
    const int S = 64;
    Canvas c(S, S);
    for (int y = 0; y < S; y++)
        for (int x = 0; x < S; x++) c.px[size_t(y) * S + x] = Mix(Color{8, 10, 36}, Color{40, 30, 86}, float(y) / S);
    c.Glow(32, 30, 30, Color{250, 230, 170}, 0.45f);
    // At 11.5 pixels per unit the wing tips, 2.55 units out, lie about 29 pixels from the middle,
    // just inside the icon. The fine parts are left out, as an antenna barb would be only 0.4
    // pixels wide.
    Moth(c, 32, 34, 11.5f, 0.0f, false);
    Save(c, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures FONT-FOLDER OUTPUT-FOLDER\n");
        return 64;
    }
    std::string fonts = argv[1], out = argv[2];
    // SDL_Init(0) starts no subsystem, so no display is needed. The font library must be up before
    // a font is opened.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
    TTF_Font* bold = TTF_OpenFont((fonts + "/DejaVuSans-Bold.ttf").c_str(), 104);
    TTF_Font* boldMid = TTF_OpenFont((fonts + "/DejaVuSans-Bold.ttf").c_str(), 58);
    TTF_Font* plain = TTF_OpenFont((fonts + "/DejaVuSans.ttf").c_str(), 30);
    TTF_Font* plainSmall = TTF_OpenFont((fonts + "/DejaVuSans.ttf").c_str(), 26);
    // Checked together before drawing starts, because the drawing functions use these fonts
    // without testing them.
    if (!bold || !boldMid || !plain || !plainSmall) {
        std::fprintf(stderr, "fonts not found in %s\n", fonts.c_str());
        return 1;
    }
    TTF_SetFontKerning(bold, 1);
    Backdrop(bold, plain, out + "/backdrop.quilpic");
    for (const ErrorWords& words : kErrorWords)
        ErrorPicture(fonts + "/DejaVuSans-Bold.ttf", boldMid, plainSmall, words, out + "/" + words.file + ".quilpic");
    Icon(out + "/icon.quilpic");
    TTF_Quit();
    SDL_Quit();
    return 0;
}
