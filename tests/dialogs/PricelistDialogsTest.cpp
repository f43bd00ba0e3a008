// The price list dialogs on the studio fixture: the list's lines and order, each kind's controls
// and flags, the studio item's date series and the purge of old classes.

#include "tests/studio/StudioFixture.h"

#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogPricelist.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"

namespace {

using ui::test::Click;
using ui::test::SelectItem;
using ui::test::SetText;

// Control id of the price list dialog's list box; LineOf only ever searches this list.
constexpr int kPricelistList = 1067;
// Control id of the date list in the studio item dialog, which the "Make weekly" (1019) and "Make
// daily" (1018) buttons fill.
constexpr int kDates = 1402;

// Each test starts from the studio fixture built and then reopened, with dialogs_ installed as the
// database's UI. Tests that reopen again before showing dialogs call Use once more.
class PricelistDialogsTest : public StudioTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the studio is built and reopened, and only then is the
        // UI installed.
        StudioTest::SetUp();
        BuildStudio();
        Reopen();
        Use();
    }
    void Use()
    {
        // The database raises its dialogs through dialogs_ and works at access level 10.
        db_->SetUi(&dialogs_);
        db_->SetUserAccessLevel(10);
    }
    // Each script is appended to a shared queue and is meant for the next dialog that opens. A
    // test pushes one script per dialog, in the order the dialogs are expected to open, including
    // dialogs opened from inside another script.
    static void Script(std::function<void(ui::Dialog&)> script)
    {
        ui::test::GetHooks().dialogScripts.push_back(std::move(script));
    }
    // Every message box text shown is recorded here and kept across dialogs, so tests clear the
    // vector before each check.
    static std::vector<std::string>& BoxTexts() { return ui::test::GetHooks().messageBoxTexts; }
    static std::vector<std::string> Lines(ui::Dialog& d, int id)
    {
        std::vector<std::string> lines;
        ui::ListBox* list = d.List(id);
        // A missing list (null) ends the loop at once, so an unknown id yields an empty vector.
        for (int i = 0; list && i < list->GetCount(); ++i) lines.push_back(list->GetText(i));
        return lines;
    }
    // Finds a line by prefix: rfind(start, 0) == 0 only when the line begins with start. For
    // example "Anniversary" matches "Anniversary [Code 7]". Returns the first such index, or -1.
    static int LineOf(ui::Dialog& d, const std::string& start)
    {
        const std::vector<std::string> lines = Lines(d, kPricelistList);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    const CPriceListItem* Find(const std::string& name) const
    {
        // Linear scan of the price list index for an exact name match. The cast treats every entry
        // of TABLE_PRICELIST as a CPriceListItem.
        for (const stIndex& e : *db_->GetItemList(TABLE_PRICELIST)) {
            const auto* item = static_cast<const CPriceListItem*>(e.pItem);
            if (item->m_sName == name) return item;
        }
        return nullptr;
    }

    // A member, so the same dialogs object serves every dialog a test opens.
    CDatabaseDialogs dialogs_;
};

TEST_F(PricelistDialogsTest, LinesInAlphabeticalOrderAndADiscountItem)
{
    // The price list dialog lists lines by name, each with its date range and code. Inside it,
    // button 1013 adds a discount item, and button 1017 edits, which fails here because nothing is
    // selected.
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Price list items");
        EXPECT_EQ(Lines(d, kPricelistList),
                  (std::vector<std::string>{
                      Format("Group salsa, 03/03/2026 - 03/05/2026 [Code %u]", codes_.salsa),
                      Format("Practice party, 03/06/2026 - 03/06/2026 [Code %u]", codes_.practice)}));
        // This opens the discount item dialog, and the second queued script runs on it before this
        // script goes on.
        Click(d, 1013);  // a discount item
        EXPECT_NE(LineOf(d, "Anniversary [Code "), -1);
        EXPECT_EQ(LineOf(d, "Anniversary"), 0);
        Click(d, 1017);  // edit without a selection
        Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Discount item");
        EXPECT_EQ(d.GetDlgItemText(1007), "Amount");
        // None of these controls are shown for a discount item; the message streams the id that
        // failed.
        for (int id : {1086, 1004, 1005, 1163, 1070, 1013}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        ui::ComboBox* basic = d.Combo(1161);
        ASSERT_EQ(basic->GetCount(), 2);
        // With the name empty, OK raises "Item name not provided" and the dialog stays open.
        Click(d, 1000);  // no name
        SetText(d, 1001, "Anniversary");
        SetText(d, 1003, "-15");
        SelectItem(d, 1161, basic->FindStringExact(-1, "Discount amount"));
        // A negative amount is refused: the dialog stays open and the keyboard returns to the
        // amount field 1003.
        Click(d, 1000);  // a negative amount
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.GetFocusId(), 1003);
        SetText(d, 1003, "15");
        Click(d, 1000);
    });
    // The three OK answers go to the three message boxes in the order they appear: no name,
    // negative price, and no selection.
    dqtest::QueueAnswers({IDOK, IDOK, IDOK});
    CDialogPricelist::Show(*db_);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Item name not provided", "Price can not be negative", "No item selected"}));
    // Finding the item after Reopen shows that it was stored, not only held in memory.
    Reopen();
    const CPriceListItem* discount = Find("Anniversary");
    ASSERT_NE(discount, nullptr);
    EXPECT_EQ(discount->m_cKind, 'D');
    EXPECT_EQ(discount->m_nBasicType, 1u);
    EXPECT_EQ(discount->m_dPrice, 15.0);
    EXPECT_EQ(discount->m_nNumber, 1);
    EXPECT_EQ(discount->m_cPackageOnly, 0);
    EXPECT_EQ(discount->m_cSelfSignIn, 0);
}

// A double-click on a line, or Return on the list, edits the chosen item.
TEST_F(PricelistDialogsTest, DoubleClickAndReturnEditTheChosenLine)
{
    std::vector<std::string> edited;
    // Each edit dialog records its title and is cancelled, so the count shows how many edit
    // dialogs the list opened.
    auto editCancelled = [&](ui::Dialog& d) {
        edited.push_back(d.GetWindowText());
        Click(d, ui::IDCANCEL);
    };
    Script([&](ui::Dialog& d) {
        ui::test::DoubleClickItem(d, kPricelistList, 0);
        ui::test::Focus(d, kPricelistList);
        SelectItem(d, kPricelistList, 1);
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_FALSE(d.HasEnded());
        Click(d, ui::IDOK);
    });
    Script(editCancelled);
    Script(editCancelled);
    CDialogPricelist::Show(*db_);
    EXPECT_EQ(edited.size(), 2u) << "one edit dialog each";
}

TEST_F(PricelistDialogsTest, StudentItemFlagsHideEachOther)
{
    // This edits the item scheduled for a person. Checking self sign-in (1005) hides "Package
    // only" (1004). Checking "Package only" hides the price (1003, 1007) and self sign-in.
    // Unchecking either restores the hidden controls.
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Price list item or block of items scheduled for person");
        EXPECT_TRUE(d.GetDlgItem(1005)->IsWindowVisible());
        Click(d, 1005);  // self sign-in hides "Package only"
        EXPECT_FALSE(d.GetDlgItem(1004)->IsWindowVisible());
        Click(d, 1005);
        EXPECT_TRUE(d.GetDlgItem(1004)->IsWindowVisible());
        Click(d, 1004);  // package only hides the price and self sign-in
        for (int id : {1003, 1007, 1005}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        Click(d, 1004);
        for (int id : {1003, 1007, 1005}) EXPECT_TRUE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        // With basic type "<None>" and number 0, OK reports the missing number first. With number
        // 4 it reports the missing basic type, so the number is checked before the basic type.
        SelectItem(d, 1161, 0);  // "<None>"
        SetText(d, 1086, "0");
        Click(d, 1000);
        SetText(d, 1086, "4");
        Click(d, 1000);
        EXPECT_FALSE(d.HasEnded());
        Click(d, ui::IDCANCEL);
    });
    dqtest::QueueAnswers({IDOK, IDOK});
    // EditTableItem returns 2 when the dialog ends with Cancel, and 1 when it ends with OK in the
    // later tests.
    EXPECT_EQ(db_->EditTableItem(TABLE_PRICELIST, codes_.practice, nullptr), 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Number not provided", "Basic type not selected"}));
}

// A check box clicked with the mouse leaves the keyboard in the field that had it: Return then
// moves on from that field and leaves the box as the click set it.
TEST_F(PricelistDialogsTest, ReturnAfterClickingACheckBoxLeavesItAsClicked)
{
    Script([](ui::Dialog& d) {
        // The keyboard is put in the name field (1001) before the mouse click, so the click must
        // toggle the box without taking the keyboard.
        ui::test::Focus(d, 1001);
        auto* selfSignIn = dynamic_cast<ui::CheckBox*>(d.GetDlgItem(1005));
        ASSERT_NE(selfSignIn, nullptr);
        const int before = selfSignIn->GetCheck();
        // The click lands 5 pixels into the box, inside the control.
        ASSERT_TRUE(ui::test::ClickAt(*selfSignIn, 5, 5));
        EXPECT_NE(selfSignIn->GetCheck(), before);
        EXPECT_NE(d.GetFocusId(), 1005);
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_NE(selfSignIn->GetCheck(), before) << "Return toggled the clicked box back";
        Click(d, ui::IDCANCEL);
    });
    // Nothing is saved because the script cancels.
    EXPECT_EQ(db_->EditTableItem(TABLE_PRICELIST, codes_.practice, nullptr), 2);
}

TEST_F(PricelistDialogsTest, StudioItemDateSeriesAndCancelKeepsDates)
{
    // The stored dates are kept here so the last part of the test can show that Cancel through
    // EditTableItem leaves them unchanged.
    const std::vector<DATE> before = Find("Group salsa")->m_Dates;
    dqtest::QueueAnswers({IDOK, IDOK});
    CPriceListItem item;
    item.m_cKind = 's';
    item.m_sName = "Series";
    item.m_nNumber = 10;
    // Number 10 with one date, Monday March 9 at 18:00. "Make weekly" gives 10 dates a week apart,
    // ending 9 weeks later on May 11. "Make daily" gives 10 consecutive days, ending March 18.
    item.m_Dates = {D(2026, 3, 9, 18, 0)};
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Price list item or block of items schedulable by studio");
        Click(d, 1019);
        ui::ListBox* dates = d.List(kDates);
        ASSERT_EQ(dates->GetCount(), 10);
        EXPECT_EQ(dates->GetText(9), "Monday May 11, 2026, 06:00PM");
        Click(d, 1018);
        EXPECT_EQ(d.List(kDates)->GetText(9), "Wednesday March 18, 2026, 06:00PM");
        // Button 1403 is refused when the list already holds as many dates as Number. Its message
        // is the first of the two boxes answered by the queued OKs.
        Click(d, 1403);  // as many dates as the number: refused
        // 1001 is above the accepted range 1..1000; the message is the second box.
        SetText(d, 1086, "1001");
        Click(d, 1019);  // above the spin's range: refused, dates kept
        EXPECT_EQ(d.List(kDates)->GetCount(), 10);
        Click(d, ui::IDCANCEL);
    });
    // The dialog ends with Cancel (2), yet the passed item holds the daily series. So, through
    // EditItemDialog, the date buttons write into the item itself.
    EXPECT_EQ(dialogs_.EditItemDialog(*db_, TABLE_PRICELIST, &item, 0, nullptr), 2);
    EXPECT_EQ(item.m_Dates.size(), 10u);
    EXPECT_EQ(item.m_Dates.back(), D(2026, 3, 18, 18, 0));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't specify more dates than number of items.",
                                                    "Please enter an integer between 1 and 1000."}));

    // The 1st, 8th and 15th with the 8th chosen: weekly with number 3 from the 8th.
    BoxTexts().clear();
    // Three weekly dates with the second one selected and Number 3: the series starts at the
    // selected date, drops April 1, and ends April 22.
    item.m_Dates = {D(2026, 4, 1, 19, 0), D(2026, 4, 8, 19, 0), D(2026, 4, 15, 19, 0)};
    Script([](ui::Dialog& d) {
        SetText(d, 1086, "3");
        SelectItem(d, kDates, 1);
        Click(d, 1019);
        Click(d, ui::IDCANCEL);
    });
    dialogs_.EditItemDialog(*db_, TABLE_PRICELIST, &item, 0, nullptr);
    EXPECT_EQ(item.m_Dates, (std::vector<DATE>{D(2026, 4, 8, 19, 0), D(2026, 4, 15, 19, 0), D(2026, 4, 22, 19, 0)}));

    // Through the edit: Cancel leaves the stored dates.
    Script([](ui::Dialog& d) {
        Click(d, 1405);
        Click(d, ui::IDCANCEL);
    });
    // Through EditTableItem, Cancel leaves the stored record's dates as they were, whatever button
    // 1405 did to them in the dialog.
    EXPECT_EQ(db_->EditTableItem(TABLE_PRICELIST, codes_.salsa, nullptr), 2);
    EXPECT_EQ(Find("Group salsa")->m_Dates, before);
}

// A date series of fewer than two dates is refused with a word and leaves the dates as they are.
TEST_F(PricelistDialogsTest, DateSeriesOfOneDateIsRefused)
{
    const std::vector<DATE> dates = {D(2026, 4, 1, 19, 0), D(2026, 4, 8, 19, 0)};
    struct Row {
        const char* number;
        int button;
        const char* message;
    };
    // Number 1 with weekly and Number 0 with daily. Each message names the number typed and the
    // button pressed.
    const Row rows[] = {
        {"1", 1019, "Number is 1, so there is no series to make. Set Number to how many dates the class has, then press "
                    "\"Make weekly\" again."},
        {"0", 1018, "Number is 0, so there is no series to make. Set Number to how many dates the class has, then press "
                    "\"Make daily\" again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        BoxTexts().clear();
        CPriceListItem item;
        item.m_cKind = 's';
        item.m_sName = "Series";
        item.m_nNumber = 10;
        item.m_Dates = dates;
        dqtest::QueueAnswers({IDOK});
        // Copied into strings and ints so the script captures its own values.
        const std::string number = row.number;
        const int button = row.button;
        Script([number, button](ui::Dialog& d) {
            SetText(d, 1086, number);
            SelectItem(d, kDates, 1);
            Click(d, button);
            // The date list still holds the two dates, and after Cancel the item's dates are
            // unchanged.
            EXPECT_EQ(d.List(kDates)->GetCount(), 2);
            Click(d, ui::IDCANCEL);
        });
        dialogs_.EditItemDialog(*db_, TABLE_PRICELIST, &item, 0, nullptr);
        EXPECT_EQ(item.m_Dates, dates);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{row.message});
    }
}

// A basic type typed into the combo counts as chosen; a typed name of no basic type is refused.
TEST_F(PricelistDialogsTest, TypedBasicTypeOfAMerchandiseItem)
{
    // Two merchandise categories are added, then the database is reopened and the UI installed
    // again before any dialog opens.
    const uint32_t shoes = AddCategory('m', "Shoes");
    const uint32_t shirts = AddCategory('m', "Shirts");
    Reopen();
    Use();
    struct Row {
        const char* typed;
        uint32_t stored;  // NO_CODE: refused
    };
    // "shoes" matches "Shoes" despite the letter case, "Hats" names no category, and NO_CODE marks
    // the row that is refused.
    const Row rows[] = {{"Shirts", shirts}, {"shoes", shoes}, {"Hats", NO_CODE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        BoxTexts().clear();
        CPriceListItem item;
        item.m_cKind = 0;
        item.m_sName = "Dance shoes";
        item.m_dPrice = 60.0;
        item.m_nBasicType = shoes;
        const std::string typed = row.typed;
        // Only the refused row raises a message box, so only that row queues an answer.
        if (row.stored == NO_CODE) dqtest::QueueAnswers({IDOK});
        Script([typed](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Price list item or block of items");
            d.Combo(1161)->SetWindowText(typed);
            Click(d, 1000);
            // An accepted OK ends the dialog. A refused one leaves it open, and the script then
            // cancels.
            if (!d.HasEnded()) Click(d, ui::IDCANCEL);
        });
        const int result = dialogs_.EditItemDialog(*db_, TABLE_PRICELIST, &item, 0, nullptr);
        if (row.stored == NO_CODE) {
            EXPECT_EQ(result, 2);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Basic type not selected"});
            // A refused name leaves the basic type the item already held.
            EXPECT_EQ(item.m_nBasicType, shoes);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(item.m_nBasicType, row.stored);
            EXPECT_TRUE(BoxTexts().empty());
        }
    }
}

// The ballroom typed into a class's or a private item's dialog: a name of a ballroom (any letter
// case) counts as chosen, "<None>" clears it, and a name of no ballroom is refused, keeping the
// stored one.
TEST_F(PricelistDialogsTest, TypedBallroomOfAClassOrPrivateItem)
{
    struct Row {
        const char* typed;
        uint32_t stored;  // what the item holds afterwards
        bool refused;
    };
    // Rows cover an exact name, a lowercase name, "<None>" which clears the ballroom to NO_CODE,
    // and an unknown name that is refused.
    const Row rows[] = {{"Studio A", codes_.roomA, false},
                        {"studio b", codes_.roomB, false},
                        {"<None>", NO_CODE, false},
                        {"Studio C", NO_CODE, true}};
    // The same rows run for the class (salsa) and the private item (practice).
    for (const uint32_t code : {codes_.salsa, codes_.practice}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(Format("item %u, typed %s", code, row.typed));
            // Before each row the stored ballroom is reset to room B, so a refusal can be seen to
            // keep it. An item without a basic type is given the private type, so OK is not
            // refused for the basic type before the ballroom is checked.
            ASSERT_EQ(db_->ChangeItem(TABLE_PRICELIST, code, [&](void* p) {
                auto* item = static_cast<CPriceListItem*>(p);
                item->m_nBallroom = codes_.roomB;
                if (item->m_nBasicType == NO_CODE) item->m_nBasicType = codes_.privateType;
                return true;
            }), 1);
            BoxTexts().clear();
            if (row.refused) dqtest::QueueAnswers({IDOK});
            const std::string typed = row.typed;
            Script([typed](ui::Dialog& d) {
                d.Combo(1070)->SetWindowText(typed);
                Click(d, 1000);
                if (!d.HasEnded()) Click(d, ui::IDCANCEL);
            });
            db_->EditTableItem(TABLE_PRICELIST, code, nullptr);
            // The stored record is read after the edit, not the dialog's copy.
            const CPriceListItem* stored = Get<CPriceListItem>(TABLE_PRICELIST, code);
            if (row.refused) {
                EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                          "There is no ballroom \"Studio C\". Choose a ballroom from the list, or <None>."});
                EXPECT_EQ(stored->m_nBallroom, codes_.roomB);
            } else {
                EXPECT_TRUE(BoxTexts().empty());
                EXPECT_EQ(stored->m_nBallroom, row.stored);
            }
        }
    }
}

TEST_F(PricelistDialogsTest, StoredCodesTheListsLackAreKept)
{
    // The group class type carries no sub-kind letter, so the studio item's list lacks it.
    Script([](ui::Dialog& d) {
        // The studio item's basic type combo shows no selection, because the stored group type is
        // not in its list.
        EXPECT_EQ(d.Combo(1161)->GetCurSel(), -1);
        Click(d, 1000);
    });
    // OK succeeds with nothing chosen and keeps the stored basic type, teacher and ballroom rather
    // than clearing them.
    EXPECT_EQ(db_->EditTableItem(TABLE_PRICELIST, codes_.salsa, nullptr), 1);
    const CPriceListItem* salsa = Find("Group salsa");
    EXPECT_EQ(salsa->m_nBasicType, codes_.groupType);
    EXPECT_EQ(salsa->m_nTeacher, codes_.bob);
    EXPECT_EQ(salsa->m_nBallroom, codes_.roomB);
}

// Delete from the price list and from the account list asks first; the price list item's
// question says which purchases use it. No keeps the item.
TEST_F(PricelistDialogsTest, DeletesAskFirstAndNameThePurchasesThatUseAnItem)
{
    // An account category deleted from the account list, next to the price list item.
    const uint32_t checking = AddCategory('A', "Checking");
    Reopen();
    Use();
    // The purchase's first line is pointed at the practice item, so the delete question counts one
    // purchase that uses it.
    Get<CPurchaseRecord>(TABLE_PURCHASE, codes_.purchase)->m_Items[0]->m_nPriceListCode = codes_.practice;
    const std::string practice = Get<CPriceListItem>(TABLE_PRICELIST, codes_.practice)->m_sName;
    // IDNO runs first and keeps both items, so the IDYES pass still finds them to delete.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        BoxTexts().clear();
        Script([&](ui::Dialog& d) {
            // Selects the practice item by name prefix; 1014 is the delete button in both list
            // dialogs.
            SelectItem(d, kPricelistList, LineOf(d, practice));
            Click(d, 1014);
            Click(d, ui::IDOK);
        });
        dqtest::QueueAnswers({answer});
        CDialogPricelist::Show(*db_);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"1 purchase uses this item; it keeps what was sold.\n"
                                                       "Are you sure you want to delete price list item " + practice +
                                                       ", 03/06/2026 - 03/06/2026?"});
        EXPECT_EQ(Find(practice) != nullptr, answer == IDNO);

        BoxTexts().clear();
        Script([&](ui::Dialog& d) {
            // 1009 is the account list in the category list dialog opened for kind 'A'.
            ui::ListBox* list = d.List(1009);
            ASSERT_NE(list, nullptr);
            SelectItem(d, 1009, list->FindString(-1, "Checking"));
            Click(d, 1014);
            Click(d, ui::IDOK);
        });
        dqtest::QueueAnswers({answer});
        db_->ShowCategoryListDialog('A', 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure you want to delete account Checking?"});
        EXPECT_EQ(db_->GetItem(TABLE_CATEGORY, checking) != nullptr, answer == IDNO);
    }
}

TEST_F(PricelistDialogsTest, PurgeOffersOnlyClassesOverBeforeNoon)
{
    // The class is set to end March 4 at 10:00 and the party the same day at 18:00. Purge (1435)
    // removes only the 10:00 class, leaving one line.
    Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates = {D(2026, 3, 4, 10, 0)};
    Get<CPriceListItem>(TABLE_PRICELIST, codes_.practice)->m_Dates = {D(2026, 3, 4, 18, 0)};
    Script([](ui::Dialog& d) {
        Click(d, 1435);
        EXPECT_EQ(Lines(d, kPricelistList).size(), 1u);
        Click(d, ui::IDOK);
    });
    // The single confirmation box is answered Yes.
    dqtest::QueueAnswers({IDYES});
    CDialogPricelist::Show(*db_);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(Find("Group salsa"), nullptr);
    ASSERT_NE(Find("Practice party"), nullptr);
    // After Reopen the purged class is still absent, so the purge was stored.
    Reopen();
    EXPECT_EQ(Find("Group salsa"), nullptr);
}

}  // namespace
