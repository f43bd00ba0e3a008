#pragma once
// A fixture for dialog tests: one offscreen application, scripted message boxes and dialogs, a
// fixed clock; every hook failure fails the test.

#include "platform/host/Clock.h"
#include "tests/support/FixedClock.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { dqtest::StartScriptedUi(); }
    void TearDown() override
    {
        dqtest::ExpectScriptsUsed();
        ui::test::ResetHooks();
        host::Clock::ResetTestHooks();
    }

    static ui::test::Hooks& Hooks() { return ui::test::GetHooks(); }
    static void Script(std::function<void(ui::Dialog&)> script)
    {
        Hooks().dialogScripts.push_back(std::move(script));
    }
    // The row of a dialog's list whose text begins with `start`, or -1.
    static int RowBeginning(ui::Dialog& dialog, int list, const std::string& start)
    {
        ui::ListBox* box = dialog.List(list);
        for (int i = 0; box && i < box->GetCount(); ++i)
            if (box->GetText(i).rfind(start, 0) == 0) return i;
        return -1;
    }
    // Fixes the clock at a local wall time.
    static void FixClock(int year, int month, int day, int hour, int minute)
    {
        dqtest::FixClock(year, month, day, hour, minute);
    }
};
