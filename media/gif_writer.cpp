/*
 * Turns a list of equally sized frames into one GIF with a single palette shared by the whole
 * animation. The frames are gone through twice with the same flattening rule: first to count
 * colours, from which the palette is cut, then to give each pixel a palette index. The indices,
 * not the images, are compared between frames and handed to giflib. The output goes to a ".part"
 * file beside the target, which must be closed before it is renamed into place.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace rz47media {

namespace {

struct Colour {
    int r, g, b;
};

struct Entry {
    std::uint32_t rgb;
    std::uint32_t count;
    // Channel 0 shifts by 16 for red, 1 by 8 for green and 2 by 0 for blue.
    int channel(int c) const { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xff); }
};

// Median cut: the box whose colours spread most (weighted by how many pixels
// they cover) is split at its weighted median until the palette is full.
std::vector<Colour> medianCut(std::vector<Entry> entries, int maxColours)
{
    struct Box {
        std::size_t begin, end;
        double score;
        int axis;
    };
    // Scores a range by its widest axis, so the box carries both its priority and the direction in
    // which to split it.
    auto measure = [&entries](std::size_t begin, std::size_t end) {
        Box box{begin, end, 0.0, 0};
        double best = -1.0;
        double total = 0.0;
        for (std::size_t i = begin; i < end; ++i)
            total += entries[i].count;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0, sq = 0.0;
            for (std::size_t i = begin; i < end; ++i) {
                const double v = entries[i].channel(c);
                sum += v * entries[i].count;
                sq += v * v * entries[i].count;
            }
            // Weighted squared error about the mean. Values 10 and 20 with counts 1 and 3 give sum
            // 70 and sq 1300, so 1300 - 4900 / 4 = 75. The floor of 1 avoids dividing by zero on
            // an empty range.
            const double sse = sq - sum * sum / std::max(total, 1.0);
            if (sse > best) {
                best = sse;
                box.axis = c;
            }
        }
        // A box with one colour cannot be split, so its score is put below every real one.
        box.score = end - begin > 1 ? best : -1.0;
        return box;
    };

    std::vector<Box> boxes{measure(0, entries.size())};
    while (static_cast<int>(boxes.size()) < maxColours) {
        auto it =
            std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.score < b.score; });
        // The best score is no longer positive, so there is nothing left to split and the palette
        // stays smaller than maxColours.
        if (it->score <= 0.0)
            break;
        // Copied because the chosen box is overwritten by its lower half before box.end is needed
        // for the upper half.
        const Box box = *it;
        auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
        // Only this box's own range is reordered, so the index ranges held by the other boxes stay
        // valid.
        std::sort(first, last,
                  [axis = box.axis](const Entry& a, const Entry& b) { return a.channel(axis) < b.channel(axis); });
        double total = 0.0;
        for (auto p = first; p != last; ++p)
            total += p->count;
        double running = 0.0;
        // Both halves must keep at least one entry: split starts one past the beginning and the
        // loop stops before the last entry. Counts 5, 1, 1 total 7, and the first entry already
        // reaches 3.5, so the split falls right after it.
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += entries[i].count;
            split = i + 1;
            if (running >= total / 2.0)
                break;
        }
        *it = measure(box.begin, split);
        // Must follow the assignment through the iterator, since growing the vector can invalidate
        // it.
        boxes.push_back(measure(split, box.end));
    }

    // Each box becomes the average of its colours, weighted by pixel count and rounded to the
    // nearest integer.
    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            r += entries[i].channel(0) * double(entries[i].count);
            g += entries[i].channel(1) * double(entries[i].count);
            b += entries[i].channel(2) * double(entries[i].count);
            n += entries[i].count;
        }
        if (n > 0)
            palette.push_back({int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5)});
    }
    return palette;
}

// Finds the closest palette entry by trying them all, and remembers the answer for each colour
// asked. The cache holds only while the palette is unchanged.
class Mapper {
public:
    explicit Mapper(const std::vector<Colour>& palette) : m_palette(palette) {}
    int nearest(int r, int g, int b)
    {
        // Each channel must lie in 0..255, or different colours would share a key; writeGif clamps
        // them before calling.
        const std::uint32_t key = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
        if (auto it = m_cache.find(key); it != m_cache.end())
            return it->second;
        int best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            // Weighted towards green, as the eye is.
            const long dr = r - m_palette[i].r, dg = g - m_palette[i].g, db = b - m_palette[i].b;
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // The negative start value lets the first entry win; on a tie the lower index is kept.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        m_cache.emplace(key, best);
        return best;
    }

private:
    // Held by reference, so the palette must outlive the mapper.
    const std::vector<Colour>& m_palette;
    std::unordered_map<std::uint32_t, int> m_cache;
};

// A 4 by 4 threshold pattern stored row by row, with each value from 0 to 15 appearing once.
constexpr std::array<int, 16> kBayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Straight (not premultiplied) colour of a pixel after the matte rule.
QRgb flatten(QRgb p, const GifOptions& options, bool* isTransparent)
{
    const int a = qAlpha(p);
    *isTransparent = options.transparent && a < options.alphaThreshold;
    if (a == 255)
        return p;
    const QRgb m = options.matte;
    // Adding 127 rounds the division to nearest. With alpha 128, 200 over a base of 16 gives
    // (25600 + 2032 + 127) / 255 = 108.
    auto mix = [a](int c, int base) { return (c * a + base * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(p), qRed(m)), mix(qGreen(p), qGreen(m)), mix(qBlue(p), qBlue(m)));
}

// Owns the giflib handle. The destructor closes it on failure paths and drops the result; close()
// is for the path where the result matters.
class GifFile {
public:
    explicit GifFile(const QByteArray& path)
    {
        int error = 0;
        // The handle is null when the file cannot be created, so get() has to be tested before
        // use.
        m_gif = EGifOpenFileName(path.constData(), false, &error);
    }
    ~GifFile()
    {
        if (m_gif) {
            int error = 0;
            EGifCloseFile(m_gif, &error);
        }
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* get() const { return m_gif; }
    bool close()
    {
        int error = 0;
        const bool ok = EGifCloseFile(m_gif, &error) == GIF_OK;
        // Cleared whatever the result, so the destructor does not close the handle a second time.
        m_gif = nullptr;
        return ok;
    }

private:
    GifFileType* m_gif = nullptr;
};

}  // namespace

bool writeGif(const QString& path, const std::vector<GifFrame>& frames, const GifOptions& options, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A null image further on is caught by the size check below, because its size differs from the
    // first frame's.
    if (frames.empty() || frames.front().image.isNull())
        return fail(QStringLiteral("no picture to write"));
    const QSize size = frames.front().image.size();

    // Straight-alpha copies, and the colours they use, over all frames: one
    // palette serves the whole animation so colours do not jump between frames.
    std::vector<QImage> images;
    // Keyed by colour without alpha. Clear pixels are left out so that they take no share of the
    // palette.
    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    for (const GifFrame& frame : frames) {
        if (frame.image.size() != size)
            return fail(QStringLiteral("frames of different sizes"));
        QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                bool clear = false;
                const QRgb c = flatten(line[x], options, &clear);
                if (!clear)
                    ++histogram[c & 0xffffff];
            }
        }
        images.push_back(std::move(image));
    }
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [rgb, count] : histogram)
        entries.push_back({rgb, count});
    // The hash map's order is unspecified; sorting gives medianCut a fixed starting order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.rgb < b.rgb; });

    // Index 255 is set aside for clear pixels, which is why the palette is then limited to 255
    // colours, 0 to 254.
    const int transparentIndex = options.transparent ? 255 : -1;
    // When every pixel is clear there are no entries; a single black one keeps the palette from
    // being empty.
    std::vector<Colour> palette = entries.empty() ? std::vector<Colour>{{0, 0, 0}}
                                                  : medianCut(std::move(entries), options.transparent ? 255 : 256);
    // Few colours need no dither: they are all in the palette exactly.
    const bool dither = options.dither && histogram.size() > palette.size();
    Mapper mapper(palette);

    std::vector<std::vector<GifByteType>> indexed;
    for (const QImage& image : images) {
        std::vector<GifByteType> pixels(static_cast<std::size_t>(size.width() * size.height()));
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                bool clear = false;
                const QRgb c = flatten(line[x], options, &clear);
                // The value -1 is never stored, since flatten reports a clear pixel only when
                // transparency is on.
                int index = transparentIndex;
                if (!clear) {
                    // Offsets run from -4 to 3. At x 5, y 2 the table gives 11, so (11 - 8) / 2 =
                    // 1. They depend on position alone, so an unchanged pixel gets the same index
                    // in every frame and the stored rectangle stays small.
                    const int offset = dither ? (kBayer[static_cast<std::size_t>((y & 3) * 4 + (x & 3))] - 8) / 2 : 0;
                    auto channel = [offset](int v) { return std::clamp(v + offset, 0, 255); };
                    index = mapper.nearest(channel(qRed(c)), channel(qGreen(c)), channel(qBlue(c)));
                }
                pixels[static_cast<std::size_t>(y * size.width() + x)] = static_cast<GifByteType>(index);
            }
        }
        indexed.push_back(std::move(pixels));
    }

    // Unused entries stay black; giflib wants a power of two for the size of a colour map.
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(palette[i].r), GifByteType(palette[i].g), GifByteType(palette[i].b)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    if (!map)
        return fail(QStringLiteral("out of memory"));

    const QString temporary = path + QStringLiteral(".part");
    bool ok = false;
    {
        // This scope ends before the rename, so the file is closed by then even if a step failed.
        GifFile gif(QFile::encodeName(temporary));
        ok = gif.get() != nullptr;
        if (ok) {
            // Extension blocks belong to GIF89, and the version has to be chosen before the screen
            // descriptor writes the header.
            EGifSetGifVersion(gif.get(), true);
            ok = EGifPutScreenDesc(gif.get(), size.width(), size.height(), 8, 0, map) == GIF_OK;
        }
        if (ok && options.loop && frames.size() > 1) {
            // The application extension browsers and Qt read as "repeat forever".
            static const GifByteType name[] = "NETSCAPE2.0";
            static const GifByteType repeatForever[] = {1, 0, 0};
            // The length 11 leaves out the terminating zero of the name.
            ok = EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                 EGifPutExtensionBlock(gif.get(), 11, name) == GIF_OK &&
                 EGifPutExtensionBlock(gif.get(), 3, repeatForever) == GIF_OK &&
                 EGifPutExtensionTrailer(gif.get()) == GIF_OK;
        }
        for (std::size_t f = 0; ok && f < indexed.size(); ++f) {
            // After the first frame only the rectangle that changed is stored;
            // the rest of the previous frame stays on screen.
            int left = 0, top = 0, right = size.width() - 1, bottom = size.height() - 1;
            // Transparent animations store whole frames, because each one is cleared from the
            // screen before the next.
            if (f > 0 && !options.transparent) {
                const auto& now = indexed[f];
                const auto& before = indexed[f - 1];
                left = size.width();
                top = size.height();
                // The rectangle starts inside out so the first difference sets all four sides.
                // Changes at (3,2) and (7,5) give a rectangle 5 wide and 4 high.
                right = bottom = -1;
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x) {
                        const auto i = static_cast<std::size_t>(y * size.width() + x);
                        if (now[i] != before[i]) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                    }
                // Two identical frames still need an image to carry the delay, so the top-left
                // pixel is written again.
                if (right < 0)
                    left = top = right = bottom = 0;
            }
            GraphicsControlBlock control{};
            control.DisposalMode = options.transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
            control.UserInputFlag = false;
            control.DelayTime = frames[f].delayCs;
            control.TransparentColor = transparentIndex >= 0 ? transparentIndex : NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            // The control block applies to the image that follows it, so it goes first.
            ok = EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                 EGifPutImageDesc(gif.get(), left, top, right - left + 1, bottom - top + 1, false, nullptr) == GIF_OK;
            for (int y = top; ok && y <= bottom; ++y) {
                auto* row = const_cast<GifByteType*>(indexed[f].data() + y * size.width() + left);
                ok = EGifPutLine(gif.get(), row, right - left + 1) == GIF_OK;
            }
        }
        // Closing is part of writing: an error at this point fails the whole picture.
        if (ok)
            ok = gif.close();
    }
    GifFreeMapObject(map);
    if (!ok) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot write %1").arg(temporary));
    }
    // giflib creates its files for the owner only; media are for everyone.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
    // QFile::rename does not overwrite, so the old file goes first, once the new one is complete.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot replace %1").arg(path));
    }
    return true;
}

}  // namespace rz47media
