// The notebook as CSV bytes.
#include <QTest>

#include "notebook/notebook_csv.h"
#include "notebook_steps.h"

using namespace rz47;
using namespace rz47::test;

// Checks csvField on single texts and notebookCsv on a whole notebook, byte for byte. The first
// test takes each text and its expected field from a table. The second plays a list of experiments
// and changes into a Notebook and compares its CSV with one literal. Each test builds what it
// needs, so their order does not matter.
class TestNotebookCsv : public QObject {
    Q_OBJECT
private slots:
    void quotesFields_data();
    void quotesFields();
    void writesEveryRow();
};

// clang-format off
void TestNotebookCsv::quotesFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "livello1" << "livello1";
    QTest::newRow("empty") << "" << "";
    // The semicolon separates the fields, so a comma needs no quotes.
    QTest::newRow("comma") << "a,b" << "a,b";
    QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
    QTest::newRow("quote") << "ro\"sso" << "\"ro\"\"sso\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    QTest::newRow("leading blanks") << "   Livello" << "\"   Livello\"";
    QTest::newRow("accented letters") << "menù" << "menù";
}
// clang-format on

void TestNotebookCsv::quotesFields()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(QString::fromStdString(csvField(text.toStdString())), field);
}

void TestNotebookCsv::writesEveryRow()
{
    Notebook notebook;
    play(notebook, {
                       run(5, "10", "impossibile", "10", ""),
                       change(ConfigurationChange::newMechanism),
                       run(0, "", "", "", "", "liv,\"1\""),
                       run(50, "Output", "Output", "impossibile", "7", "   Livello", "Ingranaggi"),
                       run(50, "-3", "4", "-3", "5", "   Livello", "Ingranaggi"),
                   });
    // The bytes EF BB BF are the UTF-8 byte order mark, and each line ends in CR LF. A missing
    // prediction leaves its verdict empty too. The row number runs on across sections.
    const std::string expected =
        "\xEF\xBB\xBFsezione;n.;livello;ingranaggi;ingresso;uscita 1;previsione 1;esito 1;uscita 2;previsione 2;esito 2;"
        "versione del modello\r\n"
        "1;1;livello1;rosso;5;10;10;giusta;impossibile;;;\r\n"
        "2;2;\"liv,\"\"1\"\"\";rosso;0;;;;;;;\r\n"
        "3;3;\"   Livello\";Ingranaggi;50;Output;impossibile;;Output;7;;\r\n"
        "3;4;\"   Livello\";Ingranaggi;50;-3;-3;giusta;4;5;sbagliata;\r\n";
    QCOMPARE(QByteArray::fromStdString(notebookCsv(notebook)), QByteArray::fromStdString(expected));
}

QTEST_APPLESS_MAIN(TestNotebookCsv)
#include "test_notebook_csv.moc"
