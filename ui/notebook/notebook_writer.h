// The notebook's saves written on a thread of their own, so that the window
// never waits for the file's text to be made (tens of milliseconds at
// 10 000 experiments) nor for the disk. Each save is whole (written beside the
// file and renamed over it), so a save cut short by a crash leaves the one
// before it. A save still waiting when a newer one comes is dropped: the
// newer holds all it held. The writer, destroyed, first writes what it was
// given: the game joins it at its end and loses nothing.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "notebook/notebook_keeper.h"

namespace rz47 {

class NotebookWriter {
public:
    // Writes one save; "" once it is on the disk, the Italian reason otherwise.
    using Write = std::function<std::string(const NotebookKeeper::PendingSave&)>;
    // Told the outcome of every save written, on the writer's thread.
    using Done = std::function<void(const std::string& why)>;

    explicit NotebookWriter(Done done, Write write = NotebookKeeper::writeSave);
    ~NotebookWriter();
    NotebookWriter(const NotebookWriter&) = delete;
    NotebookWriter& operator=(const NotebookWriter&) = delete;

    // Hands a save to the thread and returns at once.
    void write(NotebookKeeper::PendingSave save);
    // Returns once every save handed in so far is written.
    void finish();

private:
    void run();

    Done m_done;
    Write m_write;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // a save came, or the end
    std::condition_variable m_idle;  // nothing waits and nothing is being written
    std::optional<NotebookKeeper::PendingSave> m_next;
    bool m_writing = false;
    bool m_ending = false;
    std::thread m_thread;  // started with the first save
};

}  // namespace rz47
