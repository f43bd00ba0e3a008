#pragma once
// The program started as main starts it (the application object, LAST naming the database, the
// log-on answered) on the fixture studio of tests/studio: students, teachers, a purchase with
// lessons and scheduled payments, payments received and made, schedule items and price-list
// classes, on a clock fixed at Wednesday 4 March 2026 10:00. The clerk "front" signs on at
// level 10. This process is the server computer 127.0.0.1 and works alone on the file.

#include "tests/studio/StudioFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDorvalquintexApp;
class CMainFrame;
class CMainView;
class CScrollBase;

namespace ui {
class Dialog;
class Window;
}

class StudioWalkTest : public StudioTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program; with `openLast` the studio opens at start, else none is open.
    void StartProgram(bool openLast = true);
    // Closes the program's database and opens the file again in a database object of the test's
    // own (db_), to read what the file holds.
    void ReadTheFile();

    CMainFrame& Frame();
    CMainView& Launcher();
    CDatabase& Db();
    // The database file's path.
    std::string FilePath() const { return name_ + ".dbs"; }

    // Highlights the first line of the current list view whose text contains `part`; false when
    // no line does.
    static bool Highlight(CScrollBase& view, const std::string& part);
    static void Script(std::function<void(ui::Dialog&)> script);

    std::string name_;
    std::unique_ptr<CDorvalquintexApp> app_;

private:
    std::filesystem::path workingFolder_;
};
