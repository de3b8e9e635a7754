// The real voice: espeak-ng synthesises Italian on its own thread. No sound
// card is needed: the paced output takes the samples at playback speed.
#include <QApplication>
#include <QTest>
#include <algorithm>

#include "ui/tutor/agent.h"
#include "ui/tutor/espeak_voice.h"

using namespace rz47;

// Each test builds its own voice, waits for the synthesiser to report ready or failed, and only
// then calls say(). The words take real time to be spoken, so results are polled with a time limit
// through progress() and samplesMade(), and samples() is read once the phrase is finished.
class TestEspeakVoice : public QObject {
    Q_OBJECT
private:
    static void waitUntilStarted(EspeakVoice& voice)
    {
        // Either outcome ends the wait, so a failed start is noticed at once instead of after the
        // full ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(voice.synthesiserReady() || voice.synthesiserFailed(), 10000);
        if (voice.synthesiserFailed())
            QSKIP("espeak-ng or its Italian voice is not installed");
    }

private slots:
    void playsThroughTheAudioDevice()
    {
        EspeakVoice voice(EspeakVoice::Output::device);
        QTRY_VERIFY_WITH_TIMEOUT(voice.synthesiserReady() || voice.synthesiserFailed(), 10000);
        if (voice.synthesiserFailed())
            QSKIP("no audio device, or no espeak-ng");
        QVERIFY(voice.ready());
        const std::string words = "ciao a tutti";
        voice.say(words);
        // Finished only once the device has taken every sample.
        QTRY_VERIFY_WITH_TIMEOUT(voice.progress().finished, 10000);
        QVERIFY(voice.ready());
        QCOMPARE(voice.progress().spokenBytes, words.size());
    }

    void synthesisesAnItalianPhraseWordByWord()
    {
        EspeakVoice voice(EspeakVoice::Output::paced);
        waitUntilStarted(voice);
        QVERIFY(voice.ready());
        // The é takes two bytes in UTF-8, so these 29 characters make 30 bytes, and spokenBytes
        // must end at 30.
        const std::string words = "Ciao, io sono Bix. Perché no?";
        voice.say(words);
        std::size_t spoken = 0;
        bool grewGradually = false;
        QElapsedTimer timer;
        timer.start();
        while (!voice.progress().finished && timer.elapsed() < 20000) {
            const auto p = voice.progress();
            QVERIFY(p.spokenBytes >= spoken);  // never goes back
            // Needs at least one reading strictly between nothing and the whole phrase; a count
            // that jumped from 0 to 30 would fail.
            grewGradually = grewGradually || (p.spokenBytes > 0 && p.spokenBytes < words.size());
            spoken = p.spokenBytes;
            QTest::qWait(20);
        }
        QVERIFY(voice.progress().finished);
        QCOMPARE(voice.progress().spokenBytes, words.size());
        QVERIFY(grewGradually);

        const auto samples = voice.samples();
        QVERIFY(voice.sampleRate() > 8000);
        QVERIFY(samples.size() > std::size_t(voice.sampleRate()) / 2);  // more than half a second of speech
        // Compared by magnitude, so a deep negative peak counts too. The size check above
        // guarantees at least one sample, so the iterator can be dereferenced.
        const auto loudest = std::max_element(samples.begin(), samples.end(),
                                              [](short a, short b) { return std::abs(a) < std::abs(b); });
        QVERIFY(std::abs(*loudest) > 1000);  // sound, not silence
    }

    void stopDropsTheWordsAtOnce()
    {
        EspeakVoice voice(EspeakVoice::Output::paced);
        waitUntilStarted(voice);
        voice.say("ti accompagno negli esperimenti, uno dopo l'altro, finché non avrai trovato il modello");
        // stop() has to interrupt a synthesis that has begun, so the first samples are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(voice.samplesMade() > 0, 5000);
        voice.stop();
        QVERIFY(voice.progress().finished);
        // Leaves the synthesis thread time to hand over a late block; the count must still be
        // zero.
        QTest::qWait(100);
        QCOMPARE(voice.samplesMade(), std::size_t(0));
        // And it speaks again afterwards.
        voice.say("ancora");
        QTRY_VERIFY_WITH_TIMEOUT(voice.progress().finished, 10000);
        QVERIFY(voice.samplesMade() > 0);
    }

    void theCharacterSpeaksWithIt()
    {
        EspeakVoice voice(EspeakVoice::Output::paced);
        waitUntilStarted(voice);
        AgentOptions options;
        // The agent gets the voice's address, so the voice is declared first and destroyed last.
        options.voice = &voice;
        options.drawingModule = QStringLiteral(RZ47_BIN_DIR "/rz47-svg.so");
        Agent agent(options);
        QVERIFY(agent.load(QStringLiteral("genie"), QStringLiteral(RZ47_BIN_DIR "/genie.acs")));
        agent.show();
        agent.speak(QStringLiteral("Ciao\\Pau=200\\ io sono Bix."));
        QTRY_VERIFY_WITH_TIMEOUT(agent.requests().empty(), 20000);
        QVERIFY(voice.samplesMade() > 0);
    }
};

QTEST_MAIN(TestEspeakVoice)
#include "test_espeak_voice.moc"
