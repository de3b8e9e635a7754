// The request queue on a clock of the test's own: order, StopAll, speech
// pacing with and without a voice, and what happens while hidden.
#include <QTest>

#include "model/tutor_lines.h"
#include "tutor/request_queue.h"

using namespace rz47::tutor;

namespace {

// The tests rely on these numbers: show and hide take 200 ms, wave 300. Frame 2 belongs to speak
// and wave only, so a look at the frame tells a speaking character from a resting one.
CharacterFile fixtureCharacter()
{
    CharacterFile c;
    c.id = "genie";
    c.width = c.height = 16;
    c.frames = {{"a", "<svg/>"}, {"b", "<svg/>"}, {"c", "<svg/>"}};
    c.animations = {
        {"rest", true, {{0, 100}, {1, 100}}}, {"speak", true, {{2, 50}}},  {"show", false, {{0, 200}}},
        {"hide", false, {{1, 200}}},          {"wave", false, {{2, 300}}},
    };
    return c;
}

Request moveTo(int x, int y) { return {RequestKind::moveTo, x, y, {}}; }
Request show() { return {RequestKind::show, 0, 0, {}}; }
Request hide() { return {RequestKind::hide, 0, 0, {}}; }
Request speak(std::string t) { return {RequestKind::speak, 0, 0, std::move(t)}; }
Request play(std::string t) { return {RequestKind::play, 0, 0, std::move(t)}; }
Request speakFor(rz47::TutorStep step, std::string t) { return {RequestKind::speak, 0, 0, std::move(t), step}; }
Request playFor(rz47::TutorStep step, std::string t) { return {RequestKind::play, 0, 0, std::move(t), step}; }

// A voice played by the test: it makes no sound and keeps no time. The test sets now to say how
// far the words have got and whether they are finished, and reads said and stops to see what the
// queue asked for.
class FakeVoice : public Voice {
public:
    bool isReady = true;
    std::vector<std::string> said;
    int stops = 0;
    Progress now;
    bool ready() override { return isReady; }
    void say(const std::string& words) override
    {
        said.push_back(words);
        // New words start without progress. Otherwise the finished state the test set for the last
        // words would still be reported for these.
        now = {};
    }
    Progress progress() override { return now; }
    void stop() override { ++stops; }
};

// The queue together with all it needs, on a clock that moves only when a test says so. Declare
// character and clock above queue: members are initialised in that order, and the queue is built
// from both.
struct Run {
    CharacterFile character = fixtureCharacter();
    std::int64_t clock = 1000;
    RequestQueue queue;
    explicit Run(Voice* voice = nullptr) : queue(character, voice, clock) {}

    // Only hands the request over at the present time. Nothing is carried out until the next
    // update, so a test can push several requests at one and the same moment.
    void push(Request r) { queue.push(std::move(r), clock); }
    // Runs the clock in small steps, as the timer would.
    void advance(int ms)
    {
        // The last step is cut to fit, so the clock lands exactly on the time asked for:
        // advance(25) goes 10, 10, 5.
        for (int i = 0; i < ms; i += 10) {
            clock += std::min(10, ms - i);
            queue.update(clock);
        }
    }
    // Runs until the queue is idle; returns how long that took.
    std::int64_t untilIdle()
    {
        const std::int64_t start = clock;
        // An update before the clock moves lets requests that take no time finish, so a queue
        // holding only such requests gives 0.
        queue.update(clock);
        // Ten minutes on the test's clock is the limit. A queue that never gets idle then ends in
        // a failed comparison instead of an endless loop.
        while (!queue.idle() && clock - start < 600000)
            advance(10);
        return clock - start;
    }
};

}  // namespace

class TestRequestQueue : public QObject {
    Q_OBJECT
private slots:
    void requestsRunOneAfterAnotherInTheOrderGiven()
    {
        Run run;
        const std::vector<Request> given = {moveTo(300, 200), show(),       speak("ciao"), play("wave"),
                                            moveTo(50, 400),  play("wave"), hide()};
        for (const auto& r : given)
            run.push(r);
        QCOMPARE(run.queue.requests(), given);  // nothing starts inside push

        // The request under way, each time it changes.
        std::vector<Request> seen;
        run.queue.update(run.clock);
        while (!run.queue.idle()) {
            const Request front = run.queue.requests().front();
            // Two equal requests in direct succession would be counted as one here. In the given
            // list the two waves have a move between them, so each is recorded.
            if (seen.empty() || !(seen.back() == front))
                seen.push_back(front);
            run.advance(10);
        }
        // The first move happens while hidden: a jump, over at once.
        QCOMPARE(seen, std::vector<Request>(given.begin() + 1, given.end()));
        QCOMPARE(run.queue.look().x, 50);
        QCOMPARE(run.queue.look().y, 400);
        QVERIFY(!run.queue.look().visible);
    }

    void stopAllDropsWaitingAndRunningAtOnce()
    {
        FakeVoice voice;
        Run run(&voice);
        for (const auto& r : {show(), speak("una frase lunga da dire"), play("wave"), moveTo(500, 500)})
            run.push(r);
        // The show takes 200 ms, so 300 ms is about 100 ms into the speech.
        run.advance(300);  // past the show, into the speech
        // With a voice the balloon waits for spoken words, so some progress has to be reported
        // before it can be seen.
        voice.now = {3, false};
        run.advance(10);
        QCOMPARE(run.queue.requests().front().kind, RequestKind::speak);
        QVERIFY(run.queue.look().balloon);

        run.queue.stopAll(run.clock);
        QVERIFY(run.queue.idle());
        QVERIFY(!run.queue.look().balloon);
        // Exactly one stop: the speech under way is cut off, and dropping the waiting requests
        // does not call the voice again.
        QCOMPARE(voice.stops, 1);
        QVERIFY(run.queue.look().visible);
        QCOMPARE(run.queue.look().opacity, 1.0);

        // The hide given after it is carried out straight away.
        run.push(hide());
        // The 200 ms of the hide animation and nothing more; any remainder of the dropped requests
        // would make it longer.
        QCOMPARE(run.untilIdle(), std::int64_t(200));
        QVERIFY(!run.queue.look().visible);
        QCOMPARE(run.queue.look().x, 0);  // the move was dropped
    }

    void stopAllDuringShowLeavesTheCharacterFullyShown()
    {
        Run run;
        run.push(show());
        // Halfway through the 200 ms show, when the character is still fading in.
        run.advance(100);
        QVERIFY(run.queue.look().opacity < 1.0);
        run.queue.stopAll(run.clock);
        QVERIFY(run.queue.look().visible);
        QCOMPARE(run.queue.look().opacity, 1.0);
    }

    void whileHiddenSpeechAndGesturesPassAtOnceAndShowNothing()
    {
        FakeVoice voice;
        Run run(&voice);
        for (const auto& r : {speak("ciao a tutti"), play("wave"), moveTo(10, 20), show()})
            run.push(r);
        // One update gets through the speech, the gesture and the move without any time passing,
        // and then starts the show. The request under way stays in requests() until it is over, so
        // the show is still listed.
        run.queue.update(run.clock);
        QCOMPARE(run.queue.requests(), std::vector<Request>{show()});
        QVERIFY(voice.said.empty());
        QCOMPARE(run.queue.look().x, 10);
        // The show began at the present clock time, so its full 200 ms are still to come.
        QCOMPARE(run.untilIdle(), std::int64_t(200));
        QVERIFY(run.queue.look().visible);
    }

    void silentSpeechKeepsReadingPaceAndHonoursPauses()
    {
        Run run;
        run.push(show());
        run.untilIdle();
        run.push(speak(R"(Ciao\Pau=500\ io sono Bix.)"));
        run.queue.update(run.clock);
        // Bound once and read again after each advance. That works only as long as look() returns
        // a reference to the queue's own state; a copy would stay at "Ciao" for the rest of the
        // test.
        const Look& look = run.queue.look();
        QVERIFY(look.balloon);
        QCOMPARE(look.balloonWords, std::string("Ciao io sono Bix."));
        QCOMPARE(look.balloonText, std::string("Ciao"));  // the first word at once

        const int first = readingTimeMs("Ciao");
        // The pause lasts from first to first + 500, so this is its middle. The 300 ms added
        // further down lead to first + 550, which is 50 ms into the second stretch of words.
        run.advance(first + 250);  // inside the pause
        QCOMPARE(look.balloonText, std::string("Ciao"));
        QCOMPARE_NE(look.frame, 2);  // resting, not speaking, during a pause
        run.advance(300);  // words again
        QVERIFY(look.balloonText.size() > 4 && look.balloonText.size() < look.balloonWords.size());
        QCOMPARE(look.frame, 2);
        const std::int64_t rest = run.untilIdle();
        // 250 + 300 ms were advanced after the first word, which makes the 550. The end may differ
        // by one clock step of 10 ms from the sum of reading times, pause and balloon hold.
        const std::int64_t total = first + 550 + rest;
        const std::int64_t expected = first + 500 + readingTimeMs(" io sono Bix.") + RequestQueue::kBalloonHoldMs;
        QVERIFY2(std::abs(total - expected) <= 10, qPrintable(QString::number(total)));
        QVERIFY(!look.balloon);
    }

    void pauseOnlyTextShowsNoBalloon()
    {
        Run run;
        run.push(show());
        run.untilIdle();
        run.push(speak(R"(\Pau=300\)"));
        run.queue.update(run.clock);
        QVERIFY(!run.queue.look().balloon);
        // Only the pause itself: without a balloon there is no hold time to add at the end.
        QCOMPARE(run.untilIdle(), std::int64_t(300));
    }

    void theBalloonFollowsTheVoiceWordByWord()
    {
        FakeVoice voice;
        Run run(&voice);
        run.push(show());
        run.untilIdle();
        run.push(speak(R"(Ciao\Pau=100\ io sono Bix.)"));
        run.advance(10);
        // The voice gets one stretch of words at a time. What follows the pause is held back until
        // the pause is over.
        QCOMPARE(voice.said, std::vector<std::string>{"Ciao"});
        // Unlike silent reading, which shows the first word at once, a voiced speech shows nothing
        // until the voice reports progress.
        QCOMPARE(run.queue.look().balloonText, std::string());
        voice.now = {4, false};
        run.advance(2000);  // a slow voice holds the queue
        QCOMPARE(run.queue.look().balloonText, std::string("Ciao"));
        voice.now = {4, true};
        // 100 ms of pause and one 10 ms step, after which the second stretch must have been handed
        // to the voice.
        run.advance(110);  // then the pause
        QCOMPARE(voice.said.size(), std::size_t(2));
        QCOMPARE(voice.said.back(), std::string(" io sono Bix."));
        // Progress counts within the present stretch, not the whole speech: 8 characters of " io
        // sono Bix." are " io sono", added to the "Ciao" already shown. The full stretch is 13.
        voice.now = {8, false};
        run.advance(10);
        QCOMPARE(run.queue.look().balloonText, std::string("Ciao io sono"));
        voice.now = {13, true};
        run.advance(10);
        QCOMPARE(run.queue.look().balloonText, std::string("Ciao io sono Bix."));
        // Once the last words are finished, only the time the balloon stays up is left.
        QCOMPARE(run.untilIdle(), std::int64_t(RequestQueue::kBalloonHoldMs));
    }

    void aVoiceThatNeverFinishesDoesNotStallTheQueue()
    {
        FakeVoice voice;
        Run run(&voice);
        run.push(show());
        run.untilIdle();
        run.push(speak("ciao"));
        run.push(play("wave"));
        // The voice never reports progress or an end, so the queue has to give up by itself.
        const std::int64_t took = run.untilIdle();
        // An upper limit, not an exact time: three times the reading time and 5 seconds of
        // patience, the balloon hold, and 400 ms for the 300 ms wave.
        QVERIFY(took < 3 * readingTimeMs("ciao") + 5000 + RequestQueue::kBalloonHoldMs + 400);
        // Giving up also silences the voice, so that it does not talk on into the next request.
        QCOMPARE(voice.stops, 1);
    }

    void movesGlideWhileShownAndStopOnTheTarget()
    {
        Run run;
        // Pushed before the show, this move is a jump made while hidden. It fixes the starting
        // point of the glide tested below at 100.
        run.push(moveTo(100, 100));
        run.push(show());
        run.untilIdle();
        run.push(moveTo(400, 100));
        run.advance(150);
        QVERIFY(run.queue.look().x > 100 && run.queue.look().x < 400);
        const std::int64_t rest = run.untilIdle();
        // The 150 ms already advanced belong to the glide too, so the whole of it has to fit
        // within kMaxMoveMs.
        QVERIFY(rest > 0 && rest + 150 <= RequestQueue::kMaxMoveMs);
        QCOMPARE(run.queue.look().x, 400);
    }

    // Where the moves were sent has moved (the page laid itself out anew):
    // the move under way turns there from where the character is, without a
    // jump, and those waiting go there too; a move elsewhere stays as it was.
    void movesFollowTheirPlaceWhenItMoves()
    {
        Run run;
        run.push(moveTo(100, 100));
        run.push(show());
        run.untilIdle();
        for (const auto& r : {moveTo(400, 100), speak("ciao"), moveTo(400, 100), moveTo(700, 100)})
            run.push(r);
        run.advance(150);
        const int x = run.queue.look().x;
        QVERIFY(x > 100 && x < 400);
        // Old place first, then the new one. Moves are picked by their exact target: both to (400,
        // 100) change, the one under way included, while (700, 100) does not match and stays.
        run.queue.retarget(400, 100, 300, 200);
        QCOMPARE(run.queue.requests(),
                 (std::vector<Request>{moveTo(300, 200), speak("ciao"), moveTo(300, 200), moveTo(700, 100)}));
        run.advance(10);
        // The character may cover a few pixels in one 10 ms step; more than 20 would mean that the
        // glide started over from somewhere else.
        QVERIFY2(std::abs(run.queue.look().x - x) <= 20, "the glide jumped");
        // The speech behind the first move guarantees that front() has something to return when
        // this loop ends.
        while (run.queue.requests().front().kind == RequestKind::moveTo)
            run.advance(10);
        QCOMPARE(run.queue.look().x, 300);
        QCOMPARE(run.queue.look().y, 200);
        run.untilIdle();
        QCOMPARE(run.queue.look().x, 700);
    }

    void unknownAnimationsAndRepeatedShowsAreOverAtOnce()
    {
        Run run;
        run.push(show());
        run.untilIdle();
        // Three cases: a name the character doesn't have, a show while already shown, and a name
        // in other letter case, which does find wave.
        for (const auto& r : {play("nessuna"), show(), play("WAVE")})
            run.push(r);
        QCOMPARE(run.untilIdle(), std::int64_t(300));  // only the wave takes time
    }

    void staleInstructionsAreDropped_data()
    {
        using rz47::TutorStep;
        QTest::addColumn<std::vector<Request>>("given");  // the first is under way when the step is done
        QTest::addColumn<int>("done");
        QTest::addColumn<std::vector<Request>>("left");
        QTest::addColumn<bool>("voiceStopped");
        // Each text is different, so the comparison with left shows exactly which requests stayed.
        // Requests made with speak() name no step and belong to no instruction.
        const Request comment = speak("uno"), level = speakFor(TutorStep::chooseLevel, "due"),
                      gesture = playFor(TutorStep::chooseLevel, "wave"), gear = speakFor(TutorStep::chooseGear, "tre"),
                      later = speak("quattro");
        // The comment under way names no step, so it goes on and the voice is left alone. Behind
        // it, level and gesture go while later and gear keep their order.
        QTest::newRow("waiting ones of the step go, the rest stay")
            << std::vector{comment, level, later, gesture, gear} << int(TutorStep::chooseLevel)
            << std::vector{comment, later, gear} << false;
        // Here the request under way belongs to the finished step itself. It is cut off, the voice
        // is stopped, and the waiting gesture of the same step goes as well.
        QTest::newRow("the one under way ends")
            << std::vector{level, gesture, later} << int(TutorStep::chooseLevel) << std::vector{later} << true;
        QTest::newRow("one of another step goes on")
            << std::vector{gear, level} << int(TutorStep::chooseLevel) << std::vector{gear} << false;
        // Passing none must not be taken as a match for all the requests that name no step.
        QTest::newRow("comments are never stale")
            << std::vector{comment, later} << int(TutorStep::none) << std::vector{comment, later} << false;
        const Request older = speakFor(TutorStep::commentOnRun, "cinque"),
                      olderToo = speakFor(TutorStep::commentOnRun, "sei");
        // commentOnRun is the exception to the row where the one under way ends: older has the
        // finished step and is still allowed to finish, so the voice isn't stopped. Only olderToo,
        // which was waiting, is dropped.
        QTest::newRow("a comment on a run: the waiting lines go, the one under way ends by itself")
            << std::vector{older, olderToo, later} << int(TutorStep::commentOnRun) << std::vector{older, later}
            << false;
    }

    // Five experiments in eleven seconds, each commented on as the machine
    // does: every newer comment drops what is left of the older ones, so
    // the tutor soon speaks of the fifth run, and the first run's "repeat
    // the experiment" never comes after the pupil has long been repeating.
    // A pupil who waits for each comment hears every line.
    void commentsOfABurstOfRuns_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("linesHeard");
        QTest::addColumn<int>("mostMsAfterTheLast");
        // Four gaps of 2750 ms make the eleven seconds. The lines heard include those still queued
        // after the fifth run, since they will be said too.
        QTest::newRow("a burst") << 2750 << 4 << 20000;
        QTest::newRow("one run after each comment") << 60000 << 9 << 20000;
    }
    void commentsOfABurstOfRuns()
    {
        QFETCH(int, gapMs);
        QFETCH(int, linesHeard);
        QFETCH(int, mostMsAfterTheLast);
        Run run;
        run.push(show());
        run.untilIdle();
        std::vector<std::string> heard;
        // Advances in steps of 10 ms and notes each new text at the front of the queue. A line
        // stays there for many steps and is noted once, as only a text different from the last one
        // counts.
        const auto follow = [&](int ms) {
            for (int i = 0; i < ms; i += 10) {
                run.advance(10);
                const auto under = run.queue.requests();
                if (!under.empty() && under.front().kind == RequestKind::speak &&
                    (heard.empty() || heard.back() != under.front().text))
                    heard.push_back(under.front().text);
            }
        };
        for (int n = 1; n <= 5; ++n) {
            // Drop first, then push. The other way round, the lines of the new comment would be
            // dropped along with the old ones.
            run.queue.dropStale(rz47::TutorStep::commentOnRun, run.clock);
            for (const rz47::TutorRequest& r : rz47::experimentComment(n))
                run.push(speakFor(r.step, std::string(r.text)));
            // No waiting after the fifth run: what is left at that moment is what the checks below
            // are about.
            if (n < 5)
                follow(gapMs);
        }
        // Copied before untilIdle() empties the queue. It holds the line under way, if there is
        // one, followed by what is waiting.
        const std::vector<std::string> afterTheLast = [&] {
            std::vector<std::string> texts;
            for (const Request& r : run.queue.requests())
                texts.push_back(r.text);
            return texts;
        }();
        const std::int64_t rest = run.untilIdle();
        QVERIFY2(rest <= mostMsAfterTheLast, qPrintable(QString::number(rest)));
        // "ripetere" marks the line of the first comment that asks for the experiment to be
        // repeated; it must be gone by now.
        for (const std::string& text : afterTheLast)
            QVERIFY2(text.find("ripetere") == std::string::npos, text.c_str());
        // The fifth comment is said whole, after the line under way.
        for (const rz47::TutorRequest& r : rz47::kComment5)
            QVERIFY(std::find(afterTheLast.begin(), afterTheLast.end(), std::string(r.text)) != afterTheLast.end());
        // Completes the list with the lines said during untilIdle(). The line under way is already
        // the last one in heard and is not added twice.
        for (const std::string& text : afterTheLast)
            if (heard.empty() || heard.back() != text)
                heard.push_back(text);
        QCOMPARE(int(heard.size()), linesHeard);
    }

    void staleInstructionsAreDropped()
    {
        QFETCH(std::vector<Request>, given);
        QFETCH(int, done);
        QFETCH(std::vector<Request>, left);
        QFETCH(bool, voiceStopped);
        FakeVoice voice;
        Run run(&voice);
        run.push(show());
        run.untilIdle();
        for (const auto& r : given)
            run.push(r);
        // This step starts the speech, and say() clears the progress. Setting now any earlier
        // would be undone, and the balloon would not appear.
        run.advance(10);
        voice.now = {1, false};
        run.advance(10);
        QVERIFY(run.queue.look().balloon);

        run.queue.dropStale(static_cast<rz47::TutorStep>(done), run.clock);
        QCOMPARE(run.queue.requests(), left);
        QCOMPARE(voice.stops, voiceStopped ? 1 : 0);
        // The balloon goes together with the speech it belongs to, at once and without waiting for
        // an update.
        QCOMPARE(run.queue.look().balloon, !voiceStopped);
        run.advance(10);
        QCOMPARE(run.queue.requests().front(), left.front());  // the next one starts straight away
    }

    void skippingEndsTheSpeechAtOnce()
    {
        FakeVoice voice;
        Run run(&voice);
        run.push(show());
        run.untilIdle();
        run.push(speak("una frase lunga da dire"));
        run.push(play("wave"));
        run.advance(10);
        voice.now = {3, false};
        run.advance(100);
        QVERIFY(run.queue.look().balloon);

        run.queue.skipSpeech(run.clock);
        QVERIFY(!run.queue.look().balloon);
        QCOMPARE(voice.stops, 1);
        // The balloon and the voice end within skipSpeech() itself; the queue is compared after
        // one more step, when the wave has become the request under way.
        run.advance(10);
        QCOMPARE(run.queue.requests(), std::vector<Request>{play("wave")});
        run.queue.skipSpeech(run.clock);  // a gesture is not cut short
        QCOMPARE(run.queue.requests(), std::vector<Request>{play("wave")});
    }

    void noBalloonEverShowsEmpty_data()
    {
        QTest::addColumn<std::vector<std::string>>("texts");
        QTest::addColumn<bool>("voiced");
        // Pauses in every position: at the start, between words, and alone. These are the moments
        // at which a balloon could be up with nothing in it.
        const std::vector<std::string> texts = {R"(\pau=500\....Bravo.\pau=500\ Adesso devi inserire i dati)",
                                                R"(\Pau=300\)", R"(Ciao\Pau=500\ io sono Bix.)", R"(\pau=550\Guarda,)",
                                                "ti accompagno"};
        QTest::newRow("read silently") << texts << false;
        QTest::newRow("voiced") << texts << true;
    }

    void noBalloonEverShowsEmpty()
    {
        QFETCH(std::vector<std::string>, texts);
        QFETCH(bool, voiced);
        FakeVoice voice;
        Run run(voiced ? &voice : nullptr);
        run.push(show());
        run.untilIdle();
        for (const auto& t : texts)
            run.push(speak(t));
        int shown = 0;
        for (int step = 0; step < 60000 && !run.queue.idle(); step += 10) {
            if (voiced && !voice.said.empty()) {
                // A voice that takes a while before its first word, then says it all.
                const std::size_t size = voice.said.back().size();
                // The voice reports nothing for 200 ms, then everything as finished for 200 ms,
                // over and over. The size in bytes serves as a count of characters because these
                // texts are plain ASCII.
                voice.now = step % 400 < 200 ? Voice::Progress{0, false} : Voice::Progress{size, true};
            }
            run.advance(10);
            const Look& look = run.queue.look();
            QVERIFY2(!look.balloon || !look.balloonText.empty(), look.balloonWords.c_str());
            // Counts the steps with a balloon. Without the check on it below, a queue that never
            // showed a balloon would pass.
            shown += look.balloon;
        }
        QVERIFY(run.queue.idle());
        QVERIFY(shown > 0);
    }

    void restingCharacterWakesOnlyForItsNextFrame()
    {
        Run run;
        run.push(show());
        run.untilIdle();
        const std::int64_t next = run.queue.nextUpdate();
        // The rest animation changes its frame every 100 ms, so the next update can't be further
        // away than that.
        QVERIFY(next > run.clock && next <= run.clock + 100);
        run.push(hide());
        run.untilIdle();
        // Hidden and idle, the character has nothing left to change. The largest value stands for
        // no update at all, so don't add to it: it would overflow.
        QCOMPARE(run.queue.nextUpdate(), std::numeric_limits<std::int64_t>::max());
    }
};

QTEST_APPLESS_MAIN(TestRequestQueue)
#include "test_request_queue.moc"
