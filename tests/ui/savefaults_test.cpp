// SPDX-License-Identifier: GPL-3.0-or-later
// The editor saving through the real store onto a real full disk and a real read-only one: a
// small tmpfs, mounted in a mount namespace of the test's own, so nothing outlives the run.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "frmhotkeyedit.h"
#include "programfakes.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Set only in the run inside the namespace: the folder to mount the small disk on.
constexpr const char* DiskVariable = "QUORVANE_SAVEFAULTS_DISK";
// The inner run's status when the namespace would not mount the disk.
constexpr int SkippedInside = 77;

const char* DiskFolder() {
    return std::getenv(DiskVariable);
}

// Runs a program and waits for it; its exit status, or 128 + the signal that ended it.
int RunProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& extraEnvironment, bool quiet) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& s : strings)
            result.push_back(s.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<std::string> argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, argv[0].c_str(), &actions, nullptr,
                                     pointers(argv).data(), pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return 127;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Answers the message boxes as they come, with the scripted buttons in order, and keeps their
// texts; a box beyond the script is rejected at once, so a surplus fails instead of hanging.
class TMessageBoxAnswers {
public:
    explicit TMessageBoxAnswers(std::vector<QMessageBox::StandardButton> buttons)
        : FButtons(std::move(buttons)) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
        FTimer.start();
    }
    std::vector<QString> Texts;
    std::vector<QMessageBox::Icon> Icons;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Texts.push_back(box->text());
        Icons.push_back(box->icon());
        QAbstractButton* button =
            Texts.size() <= FButtons.size() ? box->button(FButtons[Texts.size() - 1]) : nullptr;
        if (button)
            button->click();
        else
            box->done(QMessageBox::Cancel);
    }

    std::vector<QMessageBox::StandardButton> FButtons;
    QTimer FTimer;
};

class SaveFaultTest : public testing::Test, protected TProgramFakes {
protected:
    void SetUp() override {
        if (!DiskFolder())
            return;
        Disk = DiskFolder();
        // Room for the definition file and a filler, nothing more.
        if (::mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            const int error = errno;
            if (error == EPERM)
                GTEST_SKIP() << "this namespace may not mount a tmpfs: " << std::strerror(error);
            FAIL() << "mount tmpfs on " << Disk << ": " << std::strerror(error);
        }
        Mounted = true;
    }
    void TearDown() override {
        Program.reset();
        if (Mounted)
            ::umount2(Disk.c_str(), MNT_DETACH);
    }

    // Runs this test again in a mount namespace of its own, which the disk vanishes with.
    void RunInANamespace() {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter =
            std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        // Root unshares the mounts alone; others, or root in a container denying that, only in
        // a user namespace of their own, where they are root.
        for (const char* option : {"-m", "-rm"}) {
            if (RunProgram({"unshare", option, "true"}, {}, true) != 0)
                continue;
            char pattern[] = "/tmp/quorvane-savefaults-XXXXXX";
            ASSERT_NE(::mkdtemp(pattern), nullptr);
            const fs::path folder = pattern;
            const fs::path disk = folder / "disk";
            fs::create_directory(disk);
            const auto start = std::chrono::steady_clock::now();
            const int status = RunProgram({"unshare", option, self, filter},
                                          {std::string(DiskVariable) + "=" + disk.string(),
                                           "QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8"},
                                          false);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("run inside `unshare %s`: %.0f ms\n", option, took.count());
            struct stat inner = {};
            struct stat outer = {};
            ::stat(disk.c_str(), &inner);
            ::stat(folder.c_str(), &outer);
            EXPECT_EQ(inner.st_dev, outer.st_dev) << "the tmpfs outlived the namespace";
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            if (status == SkippedInside)
                GTEST_SKIP() << "no tmpfs inside `unshare " << option << "` (see its output)";
            EXPECT_EQ(status, 0) << "the run inside `unshare " << option
                                 << "` failed; its output is above";
            return;
        }
        GTEST_SKIP() << "neither `unshare -m` nor `unshare -rm` gives this process a mount "
                        "namespace, so no full or read-only tmpfs can be made for the save";
    }

    std::string Base() const { return (Disk / "quorvane").string(); }
    std::string File() const { return DefinitionFileName(Base()); }
    fs::path Filler() const { return Disk / "filler"; }

    std::string FileBytes() const {
        return TAtomicFileStore().Read(File(), MaxDefinitionFileSize).Bytes;
    }
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(Disk))
            names.insert(item.path().filename().string());
        return names;
    }

    void FillTheDisk() {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string chunk(4096, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC) << std::strerror(error);
    }
    void Remount(unsigned long flags) {
        ASSERT_EQ(::mount(nullptr, Disk.c_str(), nullptr, MS_REMOUNT | flags, nullptr), 0)
            << std::strerror(errno);
    }

    // The editor shown on the real store, asking and warning in its own message boxes.
    void Open() {
        Program = std::make_unique<TTrayProgram>(
            Services(Base(), Store, [](const std::string&) { return std::uint8_t{0}; }));
        Form = &Program->Editor();
        Form->ShowEditor();
    }
    QToolButton* Apply() { return Form->findChild<QToolButton*>("btnApply"); }

    const std::vector<THotKeyEntry> Usual = {
        {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
        {"Off", "Execute Program", "never", "Ctrl+Alt+L", "No"},
        {"Signature", "Execute Program", "Kind regards~", "Ctrl+Alt+J", "Yes"},
    };

    fs::path Disk;
    bool Mounted = false;
    TAtomicFileStore Store;
    std::unique_ptr<TTrayProgram> Program;
    // Owned by the program.
    TfrmHotkeyEdit* Form = nullptr;
};

TEST_F(SaveFaultTest, AFullOrReadOnlyDiskWarnsKeepsTheEditsAndTheOldFile) {
    if (!DiskFolder())
        return RunInANamespace();

    struct TFault {
        const char* Name;
        std::function<void()> Make, Undo;
        QString Reason;
    };
    const TFault faults[] = {
        {"full", [this] { FillTheDisk(); }, [this] { fs::remove(Filler()); },
         "No space left on device"},
        {"read-only", [this] { Remount(MS_RDONLY); }, [this] { Remount(0); },
         "Read-only file system"},
    };
    const QString question = "Hotkey have changed. Save changes?";
    const QString cannotSave =
        "The hotkeys could not be saved to " + QString::fromStdString(File());
    for (const TFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        ASSERT_TRUE(SaveDefinitionFile(File(), Usual, Store).Ok);
        const std::string before = FileBytes();
        Open();
        QSignalSpy ending(Form, &TfrmHotkeyEdit::Ending);
        ASSERT_NO_FATAL_FAILURE(fault.Make());
        const std::set<std::string> listing = Listing();
        QTest::keyClicks(Form->findChild<QLineEdit*>("edtDescription"), " at work");
        const std::vector<THotKeyEntry> edited = Form->Entries();
        ASSERT_NE(edited, Usual);

        {
            TMessageBoxAnswers answers({QMessageBox::Ok});
            Apply()->click();
            ASSERT_EQ(answers.Texts.size(), 1u);
            EXPECT_TRUE(answers.Texts[0].startsWith(cannotSave + "."))
                << answers.Texts[0].toStdString();
            EXPECT_TRUE(answers.Texts[0].contains(fault.Reason)) << answers.Texts[0].toStdString();
            EXPECT_EQ(answers.Icons[0], QMessageBox::Warning);
        }
        EXPECT_EQ(Form->Entries(), edited);
        EXPECT_TRUE(Form->Changed());
        EXPECT_TRUE(Apply()->isEnabled());
        EXPECT_EQ(Program->HotKey().EntryCount(), 0); // no activation pass
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(Listing(), listing);

        // Yes at Exit's question: the save fails again, and ending now would lose the edits.
        {
            TMessageBoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
            Program->TrayMenu().findChild<QAction*>("mnuExit")->trigger();
            ASSERT_EQ(answers.Texts.size(), 2u);
            EXPECT_EQ(answers.Texts[0], question);
            EXPECT_TRUE(answers.Texts[1].startsWith(cannotSave + "."));
            EXPECT_TRUE(answers.Texts[1].contains(fault.Reason));
        }
        EXPECT_EQ(ending.count(), 0);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->Entries(), edited);
        EXPECT_TRUE(Form->Changed());
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(Listing(), listing);

        // Once the disk takes the file again, Apply saves and the pending exit goes through.
        ASSERT_NO_FATAL_FAILURE(fault.Undo());
        {
            TMessageBoxAnswers answers({});
            const auto start = std::chrono::steady_clock::now();
            Apply()->click();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("%s, then freed: Apply in %.2f ms\n", fault.Name, took.count());
            EXPECT_TRUE(answers.Texts.empty());
        }
        EXPECT_EQ(FileBytes(), EncodeDefinitionFile(edited));
        EXPECT_EQ(Listing(), std::set<std::string>{fs::path(File()).filename().string()});
        EXPECT_FALSE(Form->Changed());
        EXPECT_FALSE(Apply()->isEnabled());
        EXPECT_EQ(Program->HotKey().EntryCount(), 2);
        EXPECT_TRUE(Form->close());
        EXPECT_EQ(ending.count(), 1);
        Program.reset();
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!DiskFolder())
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    const int failed = RUN_ALL_TESTS();
    // The outer run tells a pass from a skip, or from a filter that ran nothing, by the status.
    const auto& unit = *testing::UnitTest::GetInstance();
    if (failed != 0 || unit.test_to_run_count() == 0)
        return 1;
    return unit.skipped_test_count() > 0 ? SkippedInside : 0;
}
