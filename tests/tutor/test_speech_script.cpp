// Speech texts: what the balloon shows and where the tutor pauses.
#include <QTest>

#include "tutor/speech_script.h"

using rz47::tutor::parseSpeech;
using rz47::tutor::SpeechSegment;

namespace {

// The script as a list: words as 0, pauses as their length, to compare at a glance.
std::vector<int> shape(const rz47::tutor::SpeechScript& s)
{
    // Only the kinds and lengths are kept. What the words say is compared apart from this, through
    // the shown text.
    std::vector<int> out;
    for (const auto& seg : s.segments)
        out.push_back(seg.kind == SpeechSegment::Kind::pause ? seg.pauseMs : 0);
    return out;
}

}  // namespace

class TestSpeechScript : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        // The texts below are raw strings, so each backslash is a character of the script itself.
        // A pause is written as a backslash, Pau=, the milliseconds and a closing backslash.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::vector<int>>("segments");  // 0 words, n a pause of n ms

        // The space after the tag belongs to the second stretch of words. It is kept, and the
        // joined text has exactly one space between "Ciao" and "io".
        QTest::newRow("introduction 1") << R"(Ciao\Pau=500\ io sono Bix.)"
                                        << "Ciao io sono Bix." << std::vector{0, 500, 0};
        QTest::newRow("introduction 2") << "ti accompagno negli esperimenti..."
                                        << "ti accompagno negli esperimenti..." << std::vector{0};
        // A pause at the very start comes first in the list, with no empty stretch of words before
        // it.
        QTest::newRow("introduction 3")
            << R"(\Pau=200\la prima cosa da fare è scegliere il tipo di livello....... livello1 .... livello2 ....eccetera)"
            << "la prima cosa da fare è scegliere il tipo di livello....... livello1 .... livello2 ....eccetera"
            << std::vector{200, 0};
        // Without any words there is only the pause. The queue relies on this to show no balloon.
        QTest::newRow("introduction pause only") << R"(\Pau=300\)"
                                                 << "" << std::vector{300};
        // The tag's name may be in lower case. The dots on both sides of it are text, so "baby."
        // and ".Adesso" meet as "baby..Adesso".
        QTest::newRow("level picked") << R"(..Ok baby.\pau=500\.Adesso scegli un colore dal menù ingranaggi)"
                                      << "..Ok baby..Adesso scegli un colore dal menù ingranaggi"
                                      << std::vector{0, 500, 0};
        QTest::newRow("gear picked")
            << R"(\pau=500\....Bravo.\pau=500\ Adesso devi inserire i dati,per farlo agisci sul cursore.)"
            << "....Bravo. Adesso devi inserire i dati,per farlo agisci sul cursore." << std::vector{500, 0, 500, 0};
        QTest::newRow("first input") << R"(OK!...OK!\pau=500\..benissimo,ora clicca sul pulsante esperimento.)"
                                     << "OK!...OK!..benissimo,ora clicca sul pulsante esperimento."
                                     << std::vector{0, 500, 0};
        QTest::newRow("experiment 1a")
            << R"(\pau=550\Guarda,la macchina ha prodotto due output,eseguendo dei calcoli,con il valore che hai inserito.)"
            << "Guarda,la macchina ha prodotto due output,eseguendo dei calcoli,con il valore che hai inserito."
            << std::vector{550, 0};
        // Spaces are not trimmed, not even at the start of the shown text.
        QTest::newRow("experiment 1b")
            << R"(\pau=600\ Devi scoprire i tipi di calcolo.Per farlo puoi ripetere piu' volte l'esperimento inserendo dati diversi)"
            << " Devi scoprire i tipi di calcolo.Per farlo puoi ripetere piu' volte l'esperimento inserendo dati diversi"
            << std::vector{600, 0};
        QTest::newRow("experiment 2") << R"(\pau=500\ Vedi....... al variare dell'input.....cambiano gli output...)"
                                      << " Vedi....... al variare dell'input.....cambiano gli output..."
                                      << std::vector{500, 0};
        QTest::newRow("experiment 3a") << R"(\pau=500\prova a costruire un modello per prevedere i vari output)"
                                       << "prova a costruire un modello per prevedere i vari output"
                                       << std::vector{500, 0};
        QTest::newRow("experiment 3b") << "......Ricorda.......il tuo modello è valido se riesci a prevedere più output"
                                       << "......Ricorda.......il tuo modello è valido se riesci a prevedere più output"
                                       << std::vector{0};
        QTest::newRow("experiment 3c")
            << ".......basta una sola previsione sbagliata che rende il nostro modello inaffidabile!"
            << ".......basta una sola previsione sbagliata che rende il nostro modello inaffidabile!" << std::vector{0};
        // Several pauses in one text: each tag splits the words where it stands and leaves nothing
        // of itself in the balloon.
        QTest::newRow("experiment 4")
            << R"(\pau=500\Ricorda!.....nessuno ti dirà  se il tuo modello è valido,tantomeno io o la macchina....\pau=550\Solo piu' conferme rendono il tuo modello affidabile.)"
            << "Ricorda!.....nessuno ti dirà  se il tuo modello è valido,tantomeno io o la macchina....Solo piu' conferme rendono il tuo modello affidabile."
            << std::vector{500, 0, 550, 0};
        QTest::newRow("experiment 5a")
            << "Quando hai fiducia nel modello trovato,prova a cambiare meccanismo di calcolo,per scoprire nuovi modelli"
            << "Quando hai fiducia nel modello trovato,prova a cambiare meccanismo di calcolo,per scoprire nuovi modelli"
            << std::vector{0};
        QTest::newRow("experiment 5b")
            << "Ricorda......puoi cambiare meccanismo di calcolo.... scegliendo un colore diverso...oppure cliccando su nuovo meccanismo di calcolo"
            << "Ricorda......puoi cambiare meccanismo di calcolo.... scegliendo un colore diverso...oppure cliccando su nuovo meccanismo di calcolo"
            << std::vector{0};

        // Malformed tags are text; they never stall the queue.
        QTest::newRow("no closing backslash") << R"(a\Pau=500 b)"
                                              << R"(a\Pau=500 b)" << std::vector{0};
        QTest::newRow("not a number") << R"(a\Pau=abc\b)"
                                      << R"(a\Pau=abc\b)" << std::vector{0};
        QTest::newRow("no digits") << R"(a\Pau=\b)"
                                   << R"(a\Pau=\b)" << std::vector{0};
        // Only digits count as a length, so a minus sign makes the tag plain text and no negative
        // pause can come out of it.
        QTest::newRow("signed") << R"(a\Pau=-5\b)"
                                << R"(a\Pau=-5\b)" << std::vector{0};
        // Twenty digits are more than 64 bits can hold. The tag is still valid and leaves the
        // text, but its pause is cut to 5000 ms, so no script can hold up the queue for longer
        // with one tag.
        QTest::newRow("huge is clamped") << R"(a\Pau=99999999999999999999\b)"
                                         << "ab" << std::vector{0, 5000, 0};
        QTest::newRow("mixed case name") << R"(a\PaU=7\b)"
                                         << "ab" << std::vector{0, 7, 0};
        // Pau is the only tag taken out here; any other is shown as it was written, both
        // backslashes included.
        QTest::newRow("other tag is text") << R"(\Chr="Whisper"\ciao)"
                                           << R"(\Chr="Whisper"\ciao)" << std::vector{0};
        // The first backslash opens no tag and becomes text, yet the search goes on with the very
        // next character and finds the real tag there. Skipping both backslashes would lose the
        // pause.
        QTest::newRow("lone backslash then tag") << R"(\\Pau=10\x)"
                                                 << R"(\x)" << std::vector{0, 10, 0};
        QTest::newRow("tag at the very end, unclosed") << R"(ciao\Pau=)"
                                                       << R"(ciao\Pau=)" << std::vector{0};
        // Each tag needs its own closing backslash, so the two in the middle close one and open
        // the next. No empty words come between the pauses.
        QTest::newRow("two pauses in a row") << R"(\Pau=1\\Pau=2\)"
                                             << "" << std::vector{1, 2};
        // No segments at all, rather than one with empty words.
        QTest::newRow("empty") << ""
                               << "" << std::vector<int>{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(std::vector<int>, segments);
        const auto script = parseSpeech(text.toStdString());
        QCOMPARE(QString::fromStdString(script.shown), shown);
        QCOMPARE(shape(script), segments);
        // The stretches joined together must give the shown text exactly, because the balloon
        // grows along them. Pauses are added too, so their words have to be empty.
        std::string words;
        for (const auto& s : script.segments)
            words += s.words;
        QCOMPARE(words, script.shown);
    }

    void utf8Prefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("ascii") << "ciao" << 2 << "ci";
        // Four characters are five bytes here, since the accented first letter takes two. Counting
        // bytes would stop one letter early, at "è p".
        QTest::newRow("through an accent") << "è più" << 4 << "è pi";
        // A count beyond the end gives the whole text, all five bytes of it, and not a cut out of
        // range.
        QTest::newRow("past the end") << "menù" << 10 << "menù";
        QTest::newRow("none") << "è" << 0 << "";
    }

    void utf8Prefix()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(QString, prefix);
        const std::string bytes = text.toStdString();
        // utf8Prefix takes a number of characters and returns a number of bytes, which is what
        // substr needs. A cut inside an accented letter would leave invalid UTF-8.
        QCOMPARE(QString::fromStdString(bytes.substr(0, rz47::tutor::utf8Prefix(bytes, std::size_t(characters)))),
                 prefix);
    }

    void readingTimeGrowsWithCharactersNotBytes()
    {
        QCOMPARE(rz47::tutor::readingTimeMs(""), 0);
        // Three letters each, but four bytes against three. An accent must not slow the balloon
        // down.
        QCOMPARE(rz47::tutor::readingTimeMs("più"), rz47::tutor::readingTimeMs("piu"));
        QVERIFY(rz47::tutor::readingTimeMs("ciao a tutti") > rz47::tutor::readingTimeMs("ciao"));
    }
};

QTEST_APPLESS_MAIN(TestSpeechScript)
#include "test_speech_script.moc"
