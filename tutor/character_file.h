// The character file: a tutor's frames and animations in one text file.
//
// Layout, one item a line, every number decimal, lines ending in "\n":
//
//   RZ47 character 1
//   id <name>                     the character's id, e.g. genie
//   size <width> <height>         of every frame, in pixels (16 to 1024)
//   frame <name> <length>         followed by exactly <length> bytes of SVG
//   <svg bytes>                   and a line end
//   ...                           (1 to 512 frames)
//   animation <name> <loop|once> <frame>:<ms> <frame>:<ms> ...
//   ...                           (each step shows a frame, by name, for 1 to 10000 ms)
//   check <8 lowercase hex digits>
//
// The check is the FNV-1a 32-bit hash of every byte before the "check" line,
// so a truncated or damaged file is refused as a whole instead of showing a
// half-drawn character. Nothing may follow the check line. Names are 1 to 64
// characters of letters, digits, '_' and '-'; animation names are matched
// without regard to letter case.
//
// Besides the animations requests name, a tutor's character holds "rest"
// (looped while idle), "speak" (looped while words are said), "show" and
// "hide" (played while it appears and vanishes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz47::tutor {

struct AnimationStep {
    int frame = 0;  // index into CharacterFile::frames
    int ms = 0;
};

struct Animation {
    std::string name;
    bool loops = false;
    std::vector<AnimationStep> steps;
    int durationMs() const;
    // The frame shown `elapsedMs` after the start (a loop wraps, a single
    // run holds its last frame).
    int frameAt(std::int64_t elapsedMs) const;
    // How long after the start the frame next changes, or -1 when it never does.
    std::int64_t nextChangeAfter(std::int64_t elapsedMs) const;
};

struct CharacterFrame {
    std::string name;
    std::string svg;
};

struct CharacterFile {
    std::string id;
    int width = 0;
    int height = 0;
    std::vector<CharacterFrame> frames;
    std::vector<Animation> animations;

    const Animation* animation(std::string_view name) const;
};

inline constexpr std::string_view kCharacterMagic = "RZ47 character 1";
inline constexpr std::size_t kMaxCharacterFileBytes = 16u << 20;

std::uint32_t fnv1a32(std::string_view bytes);

// Reads a whole file's bytes; none when anything in it is wrong.
std::optional<CharacterFile> parseCharacterFile(std::string_view bytes);
// The file's bytes; parseCharacterFile(writeCharacterFile(c)) gives c back.
std::string writeCharacterFile(const CharacterFile& character);

// The animations a tutor's character must hold to be usable at all.
bool hasTutorAnimations(const CharacterFile& character);

}  // namespace rz47::tutor
