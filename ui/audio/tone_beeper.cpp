#include "ui/audio/tone_beeper.h"

#include <QLibrary>
#include <QThread>
#include <QtEndian>

#include "ui/machine/media_paths.h"
#include "ui/audio/tone_wave.h"

namespace rz47 {

QByteArray toneSamples(int hz, int ms, int sampleRate)
{
    const std::vector<float> wave = toneWave(hz, ms, sampleRate);
    QByteArray out(static_cast<qsizetype>(wave.size()) * 2, Qt::Uninitialized);
    char* p = out.data();
    for (float v : wave) {
        qToLittleEndian(static_cast<qint16>(std::lround(v * 32767.0)), p);
        p += 2;
    }
    return out;
}

// The thread the tones are played on, with the module's player, which lives
// and dies on it. `context` is the thread's receiver of the beeps.
struct ToneBeeper::SoundThread {
    QThread thread;
    QObject* context = nullptr;
    std::unique_ptr<TonePlayer> player;  // touched on the thread only
    bool loaded = false;  // the module was looked for
    std::atomic<unsigned> asked{0};  // the beeps asked for so far
};

ToneBeeper::ToneBeeper(QObject* parent) : ToneBeeper(QString(), parent) {}

ToneBeeper::ToneBeeper(const QString& module, QObject* parent)
    : QObject(parent), m_module(module), m_tonesStarted(std::make_shared<std::atomic<int>>(0))
{
}

ToneBeeper::~ToneBeeper()
{
    if (!m_sound)
        return;
    SoundThread* sound = m_sound.get();
    // The player and its sink go on the thread they were made on.
    QMetaObject::invokeMethod(
        sound->context, [sound] { sound->player.reset(); }, Qt::BlockingQueuedConnection);
    sound->thread.quit();
    sound->thread.wait();
    delete sound->context;
}

void ToneBeeper::beep(int hz, int ms)
{
    if (!m_sound) {
        m_sound = std::make_unique<SoundThread>();
        m_sound->thread.setObjectName(QStringLiteral("rz47 beep"));
        m_sound->context = new QObject;
        m_sound->context->moveToThread(&m_sound->thread);
        m_sound->thread.start();
    }
    SoundThread* sound = m_sound.get();
    const unsigned number = ++sound->asked;
    const QString module = m_module.isEmpty() ? mediaPath(QStringLiteral("rz47-sound.so")) : m_module;
    QMetaObject::invokeMethod(
        sound->context,
        [sound, module, hz, ms, number, started = m_tonesStarted] {
            if (!sound->loaded) {
                sound->loaded = true;
                // Kept loaded to the end: the toolkit's audio plugins it
                // brings in are not made to be unloaded.
                QLibrary library(module);
                library.setLoadHints(QLibrary::PreventUnloadHint);
                if (const auto create = reinterpret_cast<Rz47CreateTonePlayer>(library.resolve("rz47CreateTonePlayer")))
                    sound->player.reset(create());
            }
            // A later beep already waits: this one would be cut off as it
            // began, and its sink would only be one more for the thread to
            // open and free.
            if (number != sound->asked.load())
                return;
            if (sound->player && sound->player->play(hz, ms))
                ++*started;
        },
        Qt::QueuedConnection);
}

int ToneBeeper::tonesStarted() const { return m_tonesStarted->load(); }

}  // namespace rz47
