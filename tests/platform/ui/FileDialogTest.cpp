// The layer's file dialog as Qt shows it: it chooses a name and nothing else. Its own Delete,
// Rename and New Folder would change files around the program.

#include "UiFixture.h"

#include "platform/ui/CommonDialogs.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileDialogTest : public UiTest {};

struct Offered {
    bool shown = false;
    bool writableModel = true;
    bool rename = true;
    bool remove = true;
    bool newFolder = true;
};

}  // namespace

TEST_F(FileDialogTest, TheShownDialogOffersNoDeleteRenameOrNewFolder)
{
    char tmpl[] = "/tmp/dq_file_dialog_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path folder = tmpl;
    std::ofstream(folder / "studio.dbs") << "a database";
    hooks->scriptFileDialogs = false;
    // Windows of earlier tests go first: the dialog is a child of the active window.
    ui::Application::PumpMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        Offered offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            offered.shown = true;
            const auto* model = dialog->findChild<QFileSystemModel*>();
            offered.writableModel = model == nullptr || !model->isReadOnly();
            const auto enabled = [&](const char* name) {
                const auto* action = dialog->findChild<QAction*>(name);
                return action != nullptr && action->isEnabled();
            };
            offered.rename = enabled("qt_rename_action");
            offered.remove = enabled("qt_delete_action");
            const auto* button = dialog->findChild<QWidget*>("newFolderButton");
            offered.newFolder = button == nullptr || (button->isVisible() && button->isEnabled());
            dialog->reject();
        });
        ui::FileDialog dialog(open, "DBS", (folder / "studio.dbs").string(), "Databases (*.DBS)|*.DBS||");
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(offered.shown);
        EXPECT_FALSE(offered.writableModel);
        EXPECT_FALSE(offered.rename);
        EXPECT_FALSE(offered.remove);
        EXPECT_FALSE(offered.newFolder);
    }
    EXPECT_TRUE(fs::exists(folder / "studio.dbs"));
    fs::remove_all(folder);
}

// A scripted dialog is looked at as it would be shown: the program's every file dialog, in every
// test that opens one, is checked so.
TEST_F(FileDialogTest, AScriptedDialogIsCheckedAsShown)
{
    hooks->scriptFileDialogs = true;
    hooks->fileDialogAnswers = {"C:\\x.txt"};
    ui::FileDialog dialog(false, "TXT");
    EXPECT_EQ(dialog.DoModal(), 1);
    ASSERT_EQ(hooks->fileDialogRequests.size(), 1u);
    EXPECT_FALSE(hooks->fileDialogRequests[0].offersFileChanges);
    EXPECT_TRUE(hooks->failures.empty());
}
