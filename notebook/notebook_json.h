// The notebook as a file: the text format of the notebook kept in the
// pupil's data folder and of the notebook handed in to the teacher, one and
// the same (JSON, described with its schema in notebook/quaderno.schema.json
// and in notebook/quaderno-format.md).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/notebook.h"
#include "records/record_format.h"

namespace rz47 {

inline constexpr std::string_view kNotebookFormat = "rz47-quaderno";
inline constexpr int kNotebookVersion = 1;
// The file name a hand-in gets, after the pupil's name.
inline constexpr std::string_view kHandInSuffix = ".rz47q";

// The record the machine was loaded from: the file's name (without its
// folder), the record's number in it from 1, and the record itself.
struct RecordOrigin {
    std::string file;
    int number = 1;
    Record record;
    friend bool operator==(const RecordOrigin&, const RecordOrigin&) = default;
};

// The machine a notebook was made on: a record of a file, or a machine of
// its own ("macchina nuova") with its hidden configuration; neither while
// no channel had its cell.
struct NotebookMachine {
    std::optional<RecordOrigin> origin;
    std::optional<Record> configuration;
};

// Everything a notebook file holds.
struct NotebookFile {
    std::string pupil;  // empty when not given
    std::int64_t started = 0;  // WallClock time of the notebook's start
    std::optional<std::int64_t> handedIn;
    NotebookMachine machine;
    std::vector<NotebookSection> sections;
    std::optional<std::array<std::string, kOutputs>> model;  // the model in force
};

// The notebook's contents with the rest of the file's fields.
NotebookFile notebookFile(const Notebook& notebook, std::string pupil, std::int64_t started,
                          NotebookMachine machine, std::optional<std::int64_t> handedIn = std::nullopt);
// The same without the sections.
NotebookFile notebookFileHead(const Notebook& notebook, std::string pupil, std::int64_t started,
                              NotebookMachine machine, std::optional<std::int64_t> handedIn = std::nullopt);

// The file's text, UTF-8, ending in a line feed.
std::string notebookJson(const NotebookFile& file);

// A section of a notebook shared rather than copied, for a save made on
// another thread: its fields without its rows, and its rows block after
// block. Nothing shared is changed once made, so each thread may read it.
struct SharedSection {
    std::shared_ptr<const NotebookSection> head;  // every field, rows empty
    std::vector<std::shared_ptr<const std::vector<NotebookRow>>> rows;
};

// A notebook's file as shared sections; `file` holds the other fields, its
// own sections empty.
struct SharedNotebookFile {
    NotebookFile file;
    std::vector<SharedSection> sections;
};

// The same text as notebookJson of the file with those sections.
std::string notebookJson(const SharedNotebookFile& file);

struct NotebookRead {
    enum class Status {
        ok,
        damaged,  // not JSON, cut short, or fields of the wrong kind
        otherFormat,  // JSON, but no notebook of this game
        otherVersion,  // a notebook of a later version of the format
    };
    Status status = Status::damaged;
    std::string why;  // Italian, for the message; empty when ok
    NotebookFile file;
};

// Reads a file's text. Verdicts are worked out again from the predictions
// and the outputs, as the notebook judged them.
NotebookRead readNotebookJson(std::string_view text);

// WallClock times as the file writes them, in UTC: "2026-12-30T14:15:07.250Z".
std::string isoTime(std::int64_t milliseconds);
std::optional<std::int64_t> parseIsoTime(std::string_view text);

// The section cause's name in the file ("inizio", "meccanismo", …).
std::string_view causeName(SectionCause cause);

}  // namespace rz47
