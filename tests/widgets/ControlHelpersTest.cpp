/*
 * Tests the dialog-control helpers on one form built from kFormTemplate, which SetUp creates and
 * TearDown destroys in every test. The helpers covered are radio groups mapped to character codes,
 * spin buddies, list selection and searching, the font list, the Enter key, help, and file
 * browsing. FindNextInList reads the global ListSearchText, so SetUp clears it and each search
 * test sets it first. Before any call that shows a message box, an answer is queued through Hooks,
 * and the texts shown are compared afterwards.
 */
#include "tests/support/DialogTestSupport.h"

#include "widgets/ControlHelpers.h"
#include "platform/host/Path.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Font.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpinButton.h"

#include <cctype>
#include <optional>

namespace {

// Radios 201 to 203 form one group. List 501 allows several selected lines and list 502 only one.
// Edit 402 is multi-line, while 401 is single-line and sits next to spin 403.
const ui::DialogTemplate kFormTemplate{9100, "Form", 0, 0, {
    {ui::Ctl::Radio, 201, "Cheque"},
    {ui::Ctl::Radio, 202, "Card"},
    {ui::Ctl::Radio, 203, "Cash"},
    {ui::Ctl::CheckBox, 301, "Mail"},
    {ui::Ctl::Edit, 401, ""},
    {ui::Ctl::Edit, 402, "", ui::ES_MULTILINE},
    {ui::Ctl::Spin, 403, ""},
    {ui::Ctl::ListBox, 501, "", ui::LBS_MULTIPLESEL},
    {ui::Ctl::ListBox, 502, ""},
    {ui::Ctl::Button, 601, "Apply"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

class ControlHelpersTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(form_.Create());
        // ListSearchText is global, so a search text left by an earlier test would change what
        // FindNextInList finds.
        ListSearchText.clear();
    }
    void TearDown() override
    {
        form_.DestroyWindow();
        DialogTest::TearDown();
    }
    void FillList(int id, std::initializer_list<const char*> lines)
    {
        for (const char* line : lines) form_.List(id)->AddString(line);
    }
    // Maps each button id to the code that GetRadioGroup reports and SetRadioGroup checks.
    RadioGroup Methods() const
    {
        RadioGroup group;
        AddRadioPair(group, 201, 'C');
        AddRadioPair(group, 202, 'R');
        AddRadioPair(group, 203, 'A');
        return group;
    }

    ui::Dialog form_{kFormTemplate};
};

TEST_F(ControlHelpersTest, RadioGroupSetAndGet)
{
    const RadioGroup group = Methods();
    SetRadioGroup(form_, group, 'R');
    EXPECT_EQ(form_.IsDlgButtonChecked(201), 0);
    EXPECT_EQ(form_.IsDlgButtonChecked(202), 1);
    uint8_t value = 'x';
    GetRadioGroup(form_, group, value);
    EXPECT_EQ(value, 'R');

    // When no button is checked, GetRadioGroup leaves the value untouched, so the 'x' is still
    // there after the call.
    SetRadioGroup(form_, group, 'Z');  // no button stands for it: all cleared
    value = 'x';
    GetRadioGroup(form_, group, value);
    EXPECT_EQ(value, 'x');
}

TEST_F(ControlHelpersTest, AttachSpinSetsBuddyAndRange)
{
    AttachSpin(form_, 401, 403, 1, 9);
    ui::SpinButton* spin = form_.Spin(403);
    EXPECT_EQ(spin->GetBuddy(), form_.GetDlgItem(401));
    int lower = 0;
    int upper = 0;
    spin->GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 9);
    // Passing 0xFFFFFFFFu as the lower bound sets only the buddy, so the range stays 1 to 9.
    AttachSpin(form_, 401, 403, 0xFFFFFFFFu, 50);  // buddy only
    spin->GetRange(lower, upper);
    EXPECT_EQ(upper, 9);
}

TEST_F(ControlHelpersTest, MakeListSelectionContiguous)
{
    FillList(501, {"a", "b", "c", "d", "e", "f", "g"});
    ui::ListBox* list = form_.List(501);
    MakeListSelectionContiguous(*list);
    EXPECT_EQ(list->GetSelCount(), 0);
    list->SetSel(2);
    list->SetSel(5);
    MakeListSelectionContiguous(*list);
    EXPECT_EQ(list->GetSelItems(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(ControlHelpersTest, ShiftClickAddsTheLineUnderThePoint)
{
    FillList(501, {"a", "b", "c", "d", "e", "f", "g"});
    ui::ListBox* list = form_.List(501);
    list->SetSel(1);
    const ui::DCRect line = list->GetItemRect(4);
    ui::Msg click{list, ui::WM_LBUTTONDOWN, ui::MK_SHIFT, (line.bottom - 1) << 16 | (line.left + 5)};
    SelectListItemAtPointMulti(click, *list);
    EXPECT_EQ(list->GetSelItems(), (std::vector<int>{1, 2, 3, 4}));
    // Below the last line there is no line to add.
    const ui::DCRect last = list->GetItemRect(6);
    // A point two pixels below the last line hits no line, while the line's top edge counts as
    // inside it.
    EXPECT_EQ(ListItemFromPoint(*list, last.left + 5, last.bottom + 2), -1);
    EXPECT_EQ(ListItemFromPoint(*list, last.left + 5, last.top), 6);
}

TEST_F(ControlHelpersTest, FillFontListSelectsTheCurrentFont)
{
    const std::vector<std::string> families = ui::GetFontFamilies();
    ASSERT_FALSE(families.empty());
    const std::string current = families.back();
    ui::ListBox* list = form_.List(502);
    FillFontList(form_, *list, current);
    ASSERT_EQ(list->GetCount(), static_cast<int>(families.size()));
    EXPECT_EQ(list->GetText(list->GetCurSel()), current);

    // A name that differs only in case is not the font.
    list->ResetContent();
    Hooks().messageBoxAnswers = {ui::IDOK};
    std::string other = current;
    // The uppercased copy differs only in case. If the family name is already all capitals, "
    // Missing" is appended so the names still differ.
    for (char& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (other == current) other += " Missing";
    FillFontList(form_, *list, other);
    EXPECT_EQ(list->GetCurSel(), -1);
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(Hooks().messageBoxTexts[0],
              "Currently selected font " + other +
                  " is not available on this computer.\nAnother font will be substituted.");
}

TEST_F(ControlHelpersTest, FindNextInSingleList)
{
    FillList(502, {"Adams", "Baker", "Carter", "Bakerman"});
    ui::ListBox* list = form_.List(502);
    // The match ignores case and finds the text inside longer names. Each call starts after the
    // current selection, so "Baker" is found first and "Bakerman" second.
    ListSearchText = "BAKER";
    FindNextInList(*list, 'S');
    EXPECT_EQ(list->GetCurSel(), 1);
    FindNextInList(*list, 'S');
    EXPECT_EQ(list->GetCurSel(), 3);
    // From the last line there is nothing after: no wrap.
    Hooks().messageBoxAnswers = {ui::IDOK};
    FindNextInList(*list, 'S');
    EXPECT_EQ(list->GetCurSel(), 3);
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(Hooks().messageBoxTexts[0], "Not found:BAKER");
}

TEST_F(ControlHelpersTest, FindNextWithoutSearchTextFindsNothing)
{
    FillList(502, {"Adams"});
    Hooks().messageBoxAnswers = {ui::IDOK};
    // An empty search text selects nothing and reports "Not found:" with nothing after it.
    FindNextInList(*form_.List(502), 'S');
    EXPECT_EQ(form_.List(502)->GetCurSel(), -1);
    EXPECT_EQ(Hooks().messageBoxTexts.at(0), "Not found:");
}

TEST_F(ControlHelpersTest, FindNextInMultipleListAddsToSelection)
{
    FillList(501, {"Adams", "Baker", "Carter", "Bakerman"});
    ui::ListBox* list = form_.List(501);
    list->SetSel(0);
    ListSearchText = "KER";
    // In 'M' mode a hit is added to the existing selection. The next search goes on after the last
    // hit.
    FindNextInList(*list, 'M');
    EXPECT_EQ(list->GetSelItems(), (std::vector<int>{0, 1}));
    // The next search goes on after that hit, then stops at the end.
    FindNextInList(*list, 'M');
    EXPECT_EQ(list->GetSelItems(), (std::vector<int>{0, 1, 3}));
    Hooks().messageBoxAnswers = {ui::IDOK};
    FindNextInList(*list, 'M');
    EXPECT_EQ(Hooks().messageBoxTexts, std::vector<std::string>{"Not found:KER"});
}

// A name is found by its letters, as names are sorted: accents and case do not count either way.
TEST_F(ControlHelpersTest, FindNextMatchesAccentedNames)
{
    FillList(502, {"Adams", "Ren\xE9" "e L\xE9ger", "M\xFCller", "C\xF4t\xE9"});
    ui::ListBox* list = form_.List(502);
    // Each case clears the selection so the search starts at the first line. Typed with or without
    // accents, and in capitals, the name is still found, including by a part of the surname such
    // as "LEG".
    for (const auto& [typed, hit] : {std::pair<std::string, int>{"REN\xC9" "E", 1}, {"M\xDCLLER", 2}, {"RENEE", 1},
                                     {"MUL", 2}, {"COTE", 3}, {"LEG", 1}}) {
        list->SetCurSel(-1);
        ListSearchText = typed;
        FindNextInList(*list, 'S');
        EXPECT_EQ(list->GetCurSel(), hit) << hit;
    }
}

TEST_F(ControlHelpersTest, HelpSaysThatThereIsNoHelpFile)
{
    Hooks().messageBoxAnswers = {ui::IDOK};
    ShowHelpTopic(30113);
    EXPECT_EQ(Hooks().messageBoxTexts, std::vector<std::string>{"No help file is installed with Dorvalquintex."});
}

TEST_F(ControlHelpersTest, EnterKeyByFocusedControl)
{
    struct Case {
        int focus;
        int expectedKey;
    } cases[] = {
        {301, ui::VK_TAB},     // check box: toggled, then moves on
        {202, ui::VK_TAB},     // radio button: checked, then moves on
        {601, ui::VK_RETURN},  // push button keeps its press
        {402, ui::VK_RETURN},  // multi-line edit keeps its new line
        {401, ui::VK_TAB},     // one-line edit moves on
        {502, ui::VK_TAB},     // any other control
    };
    // Checking 203 first lets the test see that Enter on 202 moves the group's check away from it.
    form_.CheckDlgButton(203, 1);
    for (const Case& c : cases) {
        form_.GotoDlgCtrl(c.focus);
        ASSERT_EQ(form_.GetFocusId(), c.focus);
        ui::Msg msg{form_.GetDlgItem(c.focus), ui::WM_KEYDOWN, ui::VK_RETURN, 0};
        // TranslateEnterKey rewrites wParam: VK_TAB to move on, or VK_RETURN kept for a push
        // button and a multi-line edit. It also toggles or checks the focused check box or radio
        // button.
        TranslateEnterKey(form_, msg);
        EXPECT_EQ(static_cast<int>(msg.wParam), c.expectedKey) << c.focus;
    }
    EXPECT_EQ(form_.IsDlgButtonChecked(301), 1);
    EXPECT_EQ(form_.IsDlgButtonChecked(202), 1);
    EXPECT_EQ(form_.IsDlgButtonChecked(203), 0);  // the group keeps one checked button

    form_.GotoDlgCtrl(401);
    // Focus moves from 401 to 402, the next control in the template.
    EXPECT_TRUE(MoveOnEnterKey(form_, ui::Msg{nullptr, ui::WM_KEYDOWN, ui::VK_RETURN, 0}));
    EXPECT_EQ(form_.GetFocusId(), 402);
}

TEST_F(ControlHelpersTest, BrowseForFileChosenAndCancelled)
{
    std::string folder;
    ASSERT_TRUE(host::CurrentFolder(folder));
    // The hook's answer acts as the chosen path, and an empty optional acts as a cancelled dialog.
    std::optional<std::string> answer = "/tmp/studio/Contract.rtf";
    std::string filter;
    ui::test::SetFileDialogHook([&](const ui::FileDialog& d) {
        filter = d.GetFilter();
        return answer;
    });
    std::string path = "start.rtf";
    std::string title;
    EXPECT_TRUE(BrowseForFile("Templates", "*.rtf", path, title, 1));
    // The filter is built as "<label> (<pattern>)|<pattern>||".
    EXPECT_EQ(filter, "Templates (*.rtf)|*.rtf||");
    EXPECT_EQ(path, "/tmp/studio/Contract.rtf");
    // The title is the chosen file's name without its folder or extension.
    EXPECT_EQ(title, "Contract");

    answer.reset();
    path = "kept.rtf";
    title = "kept";
    EXPECT_FALSE(BrowseForFile("Templates", "*.rtf", path, title, 1));
    EXPECT_EQ(path, "kept.rtf");
    EXPECT_EQ(title, "kept");
    std::string after;
    ASSERT_TRUE(host::CurrentFolder(after));
    // Browsing leaves the process's current folder as it was.
    EXPECT_EQ(after, folder);
    // Removed so later tests do not get this file-dialog hook.
    ui::test::ClearCommonDialogHooks();
}

}  // namespace
