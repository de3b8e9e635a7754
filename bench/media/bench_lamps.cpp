// What one lamp tick costs on the window's thread: the eight pictures taken
// from the decoded pictures kept since their files last changed, against
// reading and decoding the eight files again as every tick once did.
// Interleaved blocks; thread CPU time per tick, min/median/max.
//
//   rz47-bench-lamps MEDIA_FOLDER [BLOCKS]
#include <QApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "model/lamps.h"
#include "ui/machine/lamp_pictures.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;

namespace {

// Counts the CPU time of the calling thread alone, so sleeping, waiting or being preempted adds
// nothing. Only the difference between two readings on the same thread has a meaning.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString nameOf(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

// Takes its own copy of the samples to sort, so the caller's order stays as it was. There must be
// at least one sample. With an even count the median is the upper of the two middle ones. A tick
// of 250 us once a second is 250 / 1e6 of a core, or 0.025 %, hence the division by 1e4.
void printRow(const char* label, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    std::printf("%-28s %9.1f %9.1f %9.1f us/tick   %.4f %% of a core at one tick a second\n", label, us.front(), median,
                us.back(), median / 1e4);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: rz47-bench-lamps MEDIA_FOLDER [BLOCKS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A count that is not a number reads as 0 and is raised to 1, so both rows have at least one
    // sample when they are sorted and printed.
    const int blocks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    constexpr int kTicksPerBlock = 200;

    // The canvas owns the eight boxes as their parent and is not shown here, so the figures hold
    // the fetching and setting of pictures and no painting on a screen.
    QWidget canvas;
    std::array<PictureBox*, 8> boxes{};
    for (auto& box : boxes)
        box = new PictureBox(&canvas);
    LampPictures cache(folder);
    if (!cache.watching())
        std::fprintf(stderr, "note: the folder cannot be watched; both rows decode every tick\n");

    // Both kinds of tick advance this one counter. A block has an even 200 ticks, so each block
    // starts on the odd pattern and shows both patterns 100 times.
    int tick = 0;
    auto cachedTick = [&] {
        const LampPattern& pattern = ++tick % 2 ? kLampsOdd : kLampsEven;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setPicture(cache.picture(nameOf(pattern[i])));
    };
    auto decodingTick = [&] {
        const LampPattern& pattern = ++tick % 2 ? kLampsOdd : kLampsEven;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->load(QDir(folder).filePath(nameOf(pattern[i])));
    };

    std::vector<double> cached, decoding;
    for (int b = 0; b < blocks; ++b) {
        for (int round = 0; round < 2; ++round) {
            // The order flips with every block: block 0 runs cached then decoding, block 1
            // decoding then cached. A slow drift of the machine therefore weighs on both rows
            // alike.
            const bool useCache = (round == 0) == (b % 2 == 0);
            const double start = threadSeconds();
            for (int i = 0; i < kTicksPerBlock; ++i)
                useCache ? cachedTick() : decodingTick();
            const double us = (threadSeconds() - start) * 1e6 / kTicksPerBlock;
            (useCache ? cached : decoding).push_back(us);
        }
    }
    std::printf("lamp tick, %d blocks of %d ticks  %9s %9s %9s\n", blocks, kTicksPerBlock, "min", "median", "max");
    printRow("decoded once per change", cached);
    printRow("decoded at every tick", decoding);
    std::sort(cached.begin(), cached.end());
    std::sort(decoding.begin(), decoding.end());
    // The divisor is held at 0.001 us or more, so a cached median of zero cannot divide by zero.
    std::printf("ratio of medians (every tick / cached): %.1f\n",
                decoding[decoding.size() / 2] / std::max(cached[cached.size() / 2], 1e-3));
    return 0;
}
