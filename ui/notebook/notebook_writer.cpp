#include "ui/notebook/notebook_writer.h"

#include <utility>

namespace rz47 {

NotebookWriter::NotebookWriter(Done done, Write write)
    : m_done(std::move(done)), m_write(std::move(write))
{
}

NotebookWriter::~NotebookWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void NotebookWriter::write(NotebookKeeper::PendingSave save)
{
    {
        const std::lock_guard lock(m_mutex);
        m_next = std::move(save);
    }
    // The thread starts with the first save, which comes after the window's
    // first frame: started with the game, it would be one more thing that
    // frame waits for.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
}

void NotebookWriter::finish()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_next && !m_writing; });
}

void NotebookWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_next || m_ending; });
        if (!m_next)
            return;  // the end, with nothing left to write
        const NotebookKeeper::PendingSave save = std::move(*m_next);
        m_next.reset();
        m_writing = true;
        lock.unlock();
        const std::string why = m_write(save);
        m_done(why);
        lock.lock();
        m_writing = false;
        if (!m_next)
            m_idle.notify_all();
    }
}

}  // namespace rz47
