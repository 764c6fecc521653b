// The display files' folder: the working folder while it can be written, the
// state folder otherwise, and where the state folder lies.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "workbench/window/platform/display_folder.h"

namespace velna::ui {

namespace {

// Folder facts set by the test. Only the exact string in `working` can count as writable, and only
// while workingWritable is true; the state folder reports false like any other path.
class SetFolders final : public Folders {
 public:
  QString WorkingFolder() override { return working; }
  bool CanWrite(const QString& folder) override { return folder == working && workingWritable; }
  QString StateFolder() override { return state; }
  QString working, state;
  bool workingWritable = true;
};

}  // namespace

class DisplayFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void writableWorkingFolderIsKept() {
    SetFolders folders;
    folders.working = "/work/here";
    folders.state = "/nowhere/state";
    const DisplayFolder where = ChooseDisplayFolder(folders);
    QVERIFY(!where.fallback);
    QCOMPARE(where.path, QString());  // the working folder, named as before
    // ChooseDisplayFolder must return before its mkpath call here, so not even the parent of the
    // state folder may appear.
    QVERIFY(!QDir("/nowhere").exists());
  }

  void readOnlyWorkingFolderFallsBackToAStateFolderMadeOnDemand() {
    QTemporaryDir home;
    SetFolders folders;
    folders.working = "/";
    folders.workingWritable = false;
    // Only the folder facts are faked; mkpath works on the real disk. The state folder therefore
    // lies several missing levels below the temporary folder, which is removed with its contents
    // when `home` goes out of scope.
    folders.state = home.path() + "/.local/state/maker/program";
    const DisplayFolder where = ChooseDisplayFolder(folders);
    QVERIFY(where.fallback);
    QCOMPARE(where.path, folders.state);
    QVERIFY(QDir(folders.state).exists());
  }

  void stateFolderFollowsXdgStateHome_data() {
    QTest::addColumn<QByteArray>("xdgStateHome");  // empty: unset
    QTest::addColumn<QString>("expected");
    const QString below = "/Tarnwick Partners/Velna Elimination";
    const QString fallback = QDir::homePath() + "/.local/state" + below;
    QTest::newRow("set") << QByteArray("/var/state-of-user") << "/var/state-of-user" + below;
    QTest::newRow("unset") << QByteArray() << fallback;
    // "state" is not empty but is relative, so it reaches the second half of the check in
    // StateFolder and yields the same path as the unset row.
    QTest::newRow("relative, which the rules ignore") << QByteArray("state") << fallback;
  }

  void stateFolderFollowsXdgStateHome() {
    QFETCH(QByteArray, xdgStateHome);
    QFETCH(QString, expected);
    // The value alone can't tell an unset variable from an empty one, so the flag is kept too and
    // decides between putting it back and unsetting it.
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    if (xdgStateHome.isEmpty())
      qunsetenv("XDG_STATE_HOME");
    else
      qputenv("XDG_STATE_HOME", xdgStateHome);
    // The result is taken first and compared only after the environment is restored: a failing
    // QCOMPARE leaves the function at once and would pass the changed variable on to later tests.
    const QString got = SystemFolders().StateFolder();
    if (wasSet)
      qputenv("XDG_STATE_HOME", before);
    else
      qunsetenv("XDG_STATE_HOME");
    QCOMPARE(got, expected);
  }

  void canWriteOnlyToAFolder() {
    QTemporaryDir dir;
    QFile file(dir.filePath("plain.txt"));
    // Opening for writing creates the file, so the refusal below is due to its not being a folder,
    // not to its absence.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SystemFolders folders;
    QVERIFY(folders.CanWrite(dir.path()));
    QVERIFY(!folders.CanWrite(file.fileName()));
    QVERIFY(!folders.CanWrite(dir.filePath("missing")));
  }

  void noticeNamesBothFolders() {
    const QString text = DisplayFolderNotice("/", "/home/u/.local/state/x");
    QVERIFY(text.contains("/home/u/.local/state/x"));
    QVERIFY(text.contains("MatrixA.txt") && text.contains("MatrixB.txt"));
    QVERIFY(text.contains("working folder /"));
  }
};

}  // namespace velna::ui

// A main without a GUI application is enough, since the tests touch only paths, files and the
// environment.
QTEST_GUILESS_MAIN(velna::ui::DisplayFolderTest)
#include "display_folder_test.moc"
