// The line under the machine: a notice of the program's stays readable over
// the machine's hint for its time or until the pupil's next event, and the
// hint is back after it.
#include <QTest>

#include <string>

#include "model/hint_line.h"
#include "model/tutor_lines.h"

using namespace rz47;

class TestHintLine : public QObject {
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
};

namespace {
const std::string kHint(kNoInputHint);
const std::string kNotice = "Quaderno consegnato: rossi-anna.rz47q";
}  // namespace

void TestHintLine::shown_data()
{
    QTest::addColumn<std::string>("hint");
    QTest::addColumn<bool>("noticed");  // a notice shown at 1000
    QTest::addColumn<qint64>("againAt");  // a second notice, the same words, at this time (0: none)
    QTest::addColumn<bool>("pupilActed");  // after the notices
    QTest::addColumn<qint64>("at");
    QTest::addColumn<std::string>("shown");
    QTest::newRow("the hint alone") << kHint << false << qint64(0) << false << qint64(1000) << kHint;
    QTest::newRow("no hint, no notice") << std::string() << false << qint64(0) << false << qint64(1000) << std::string();
    QTest::newRow("notice over the hint") << kHint << true << qint64(0) << false << qint64(1000) << kNotice;
    QTest::newRow("still at the next tick") << kHint << true << qint64(0) << false << qint64(2000) << kNotice;
    QTest::newRow("still at its last moment")
        << kHint << true << qint64(0) << false << qint64(1000 + kNoticeMs - 1) << kNotice;
    QTest::newRow("hint back after its time") << kHint << true << qint64(0) << false << qint64(1000 + kNoticeMs) << kHint;
    QTest::newRow("empty line after its time")
        << std::string() << true << qint64(0) << false << qint64(1000 + kNoticeMs) << std::string();
    QTest::newRow("a new notice counts anew")
        << kHint << true << qint64(5000) << false << qint64(1000 + kNoticeMs) << kNotice;
    QTest::newRow("the pupil's event ends it") << kHint << true << qint64(0) << true << qint64(1500) << kHint;
}

void TestHintLine::shown()
{
    QFETCH(std::string, hint);
    QFETCH(bool, noticed);
    QFETCH(qint64, againAt);
    QFETCH(bool, pupilActed);
    QFETCH(qint64, at);
    QFETCH(std::string, shown);
    HintLine line;
    if (noticed)
        line.showNotice(kNotice, 1000);
    if (againAt)
        line.showNotice(kNotice, againAt);
    if (pupilActed)
        line.pupilActed();
    QCOMPARE(QString::fromStdString(std::string(line.text(hint, at))), QString::fromStdString(shown));
}

QTEST_APPLESS_MAIN(TestHintLine)
#include "test_hint_line.moc"
