// Writes pictures and animations as GIF files, the one format every picture
// box and movie player of the machine reads. Qt reads GIFs but cannot write
// them, so the encoding goes through giflib and the palette is built here.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace rz47media {

struct GifFrame {
    QImage image;  // every frame the size of the first
    int delayCs = 0;  // hundredths of a second on screen; 0 for a still
};

struct GifOptions {
    // Pixels whose alpha is below this become the transparent index; the
    // others are flattened onto `matte` first, which is what the picture
    // will be seen against.
    bool transparent = false;
    int alphaThreshold = 110;
    QRgb matte = qRgb(0, 0, 0);
    bool loop = false;
    // A light ordered dither hides banding in gradients without the
    // shimmer that error diffusion causes between animation frames.
    bool dither = true;
};

// Writes the frames to `path` (through a temporary file, so a half-written
// picture never takes the place of a good one). Returns false on failure and
// sets `error`.
bool writeGif(const QString& path, const std::vector<GifFrame>& frames, const GifOptions& options, QString* error);

}  // namespace rz47media
