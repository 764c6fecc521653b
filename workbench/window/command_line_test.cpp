// The command line: what it asks for, and a workspace file named on it,
// opened after the start-up sequence as File, Open opens a chosen one.
#include "workbench/window/command_line.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the caller
// runs on. The bytes are flushed when f is destroyed, so the file is complete on return.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A main window not yet started, in a fresh current folder.
struct Unstarted {
  Unstarted() : previousFolder(QDir::currentPath()) {
    // The folder changes before the window is built, so a relative name resolves inside the
    // temporary folder from the window's first moment.
    QDir::setCurrent(folder.path());
    window = std::make_unique<Velna>(VelnaServices{&clock, &dialogs, [] {}});
  }
  ~Unstarted() {
    // The window goes first, while its folder is still current and the clock and dialogs it points
    // to exist. The folder is left before QTemporaryDir deletes it, since some platforms can't
    // remove a current folder.
    window.reset();
    QDir::setCurrent(previousFolder);
  }
  QTemporaryDir folder;
  QString previousFolder;
  StepClock clock;
  ScriptedDialogs dialogs;
  std::unique_ptr<Velna> window;
};

}  // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once per row.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::kStart) << ""
                             << "";
    QTest::newRow("a file") << QStringList{"m.vln"} << int(A::kStart) << "m.vln"
                            << "";
    QTest::newRow("a file after --") << QStringList{"--", "-m.vln"} << int(A::kStart) << "-m.vln"
                                     << "";
    // The unknown option and the two names would each be an error, yet the -h at the end decides.
    // The file stays empty because help returns a fresh CommandLine.
    QTest::newRow("help wins") << QStringList{"--bogus", "a", "b", "-h"} << int(A::kHelp) << ""
                               << "";
    QTest::newRow("version") << QStringList{"m.vln", "--version"} << int(A::kVersion) << ""
                             << "";
    QTest::newRow("help after --") << QStringList{"--", "--help"} << int(A::kStart) << "--help"
                                   << "";
    QTest::newRow("unknown option") << QStringList{"--bogus", "m.vln"} << int(A::kUsageError) << ""
                                    << "unknown option --bogus";
    QTest::newRow("two files") << QStringList{"a.vln", "b.vln"} << int(A::kUsageError) << ""
                               << "one workspace file at most";
  }

  void parses() {
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const CommandLine line = ParseCommandLine(args);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.file, file);
    QCOMPARE(line.error, error);
  }

  void aGoodFileOpensAfterStartUp() {
    Unstarted w;
    WriteFile("m.vln",
              " 2\r\n[A][X]=[B]above_line_shows_the_number_of_row/column\r\nMatrixA\r\n"
              "1.00E+00,2.00E+00,\r\n3.00E+00,4.00E+00,\r\nMatrixX\r\nX( 1)=-1\r\nX( 2)= 3\r\n"
              "MatrixB\r\n5.00E+00\r\n9.00E+00\r\n");
    StartWorkbench(*w.window, "m.vln");  // relative: from the current folder
    QVERIFY(w.window->isVisible());
    QVERIFY(!w.window->SplashWindow());  // the start-up ran to its end first
    QVERIFY(w.dialogs.messages.empty());
    QVERIFY(w.dialogs.fileRequests.empty());  // no dialog: the name is given
    // Built from the same current folder that StartWorkbench used, so both give the same absolute
    // path.
    const QString path = QDir::current().absoluteFilePath("m.vln");
    QCOMPARE(w.window->windowTitle(), "Velna Elimination " + path);
    QCOMPARE(w.window->Workspace().matA(2, 1), 3.0);
    QCOMPARE(w.window->Workspace().matB(2), 9.0);
    QCOMPARE(w.window->txtBMatrix->text(), QString("5.00E+00\r\n9.00E+00\r\n"));  // re-rendered
    // The next Open dialog starts with the file's name, as after File, Open.
    w.window->mnuOpen->trigger();
    // Request 0 is the one from the menu, as StartWorkbench asked for no file.
    QCOMPARE(w.dialogs.fileRequests.at(0).settings.fileName, path);
  }

  // A failure shows what File, Open shows for the same file, and leaves the
  // workspace as start-up made it.
  void aBadFileShowsOpensMessage_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::newRow("missing") << QByteArray();
    // The file announces 2 rows but ends after the first row of A. The zeros checked at the end
    // show that its 1 and 2 never reached the workspace.
    QTest::newRow("ends early") << QByteArray(" 2\r\nh\r\nMatrixA\r\n1,2,\r\n");
  }

  void aBadFileShowsOpensMessage() {
    QFETCH(QByteArray, content);
    const QString name = "bad.vln";
    Unstarted w;
    if (!content.isEmpty()) WriteFile(name, content);
    QString expected;
    {
      // A second window loads and opens the same file to supply the expected message, so the
      // wording isn't fixed here. The block ends its life before the tested window starts.
      StepClock clock;
      ScriptedDialogs dialogs;
      Velna reference(VelnaServices{&clock, &dialogs, [] {}});
      reference.Load();
      reference.OpenFile(QDir::current().absoluteFilePath(name));
      QCOMPARE(int(dialogs.messages.size()), 1);
      expected = dialogs.messages[0].text;
    }
    StartWorkbench(*w.window, name);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].title, QString("Open Velna File"));
    QCOMPARE(w.dialogs.messages[0].text, expected);
    // Without this, two empty messages would count as equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(w.window->windowTitle(), QString("Velna Elimination"));
    QCOMPARE(w.window->Workspace().matA(1, 1), 0.0);
    QCOMPARE(w.window->Workspace().matA(1, 2), 0.0);
    QCOMPARE(w.window->txtNumOfRow->text(), QString("2"));
  }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need. The .moc file is included
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
