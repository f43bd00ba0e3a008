// The person sheet on a real file: a person round-trips unchanged through every page, the
// contact record's dates on the fixed clock, the referral credit, the purchased-activities page
// (weekly dates, split and unsplit, saved at once), the employee and contact editors behind
// CDatabase::EditPerson, and the add-or-select road.

#include "tests/dialogs/MoneyFixture.h"

#include "dialogs/DialogAddCategory.h"
#include "dialogs/DialogAddCategoryAccount.h"
#include "dialogs/DialogAddPerson.h"
#include "dialogs/DialogContact.h"
#include "dialogs/DialogNewCustomer.h"
#include "platform/host/File.h"
#include "dialogs/DialogTeacherData.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/ScheduleWeekly.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"

#include <fstream>

namespace {

// Valid only when the scripted dialog is the person sheet itself.
CPropertySheetPerson& PersonSheet(ui::Dialog& d)
{
    return static_cast<CPropertySheetPerson&>(d);
}

class PersonSheetTest : public MoneyTest {
protected:
    // The fixed Saturday, 2026-03-07 10:00, is the "today" from which the contact-date and
    // weekly-date cases count.
    void SetUp() override
    {
        MoneyTest::SetUp();
        FixClock(2026, 3, 7, 10, 0);  // a Saturday
    }
    // Each call looks the record up again, so after Reopen these return the records read back from
    // the file.
    CPerson* Person(uint32_t code) const { return static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, code)); }
    CPurchaseRecord* Purchase(uint32_t code) const
    {
        return static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
    }
    // A student with contact mode "None", whose data page is left without an address.
    uint32_t AddUncontacted(const std::string& last, const std::string& first)
    {
        auto p = std::make_unique<CPerson>('C');
        p->m_sLastName = last;
        p->m_sFirstName = first;
        // Contact mode '0' is None, so the data page asks for no address on OK.
        p->m_cField33 = '0';
        return Add(TABLE_PERSON, std::move(p))->m_nCode;
    }
    // A purchase "Lessons" for `person` of `count` unscheduled private lessons of `value` units.
    CPurchaseRecord* AddPrivateLessons(uint32_t person, int32_t count, int32_t value)
    {
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = person;
        p->m_sDescription = "Lessons";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private";
        item->m_cKind = 'p';
        item->m_nCount = count;
        item->m_nLessonValue = value;
        // Builds the item's tokens from its count: the schedule test below finds three tokens for
        // a count of 3.
        item->MakeTokens({}, NO_CODE, NO_CODE, NO_CODE);
        p->m_Items.push_back(std::move(item));
        return Add(TABLE_PURCHASE, std::move(p));
    }
    // A student with every field the sheet shows set, and odd values the sheet must keep.
    CPerson* AddFullStudent()
    {
        const uint32_t program = AddCategory("Bronze", 'P')->m_nCode;
        const uint32_t mailList = AddCategory("Newsletter", 'M')->m_nCode;
        const uint32_t department = AddCategory("Ballroom", 'D')->m_nCode;
        const uint32_t source = AddCategory("Walk-in", 'I')->m_nCode;
        auto teacher = std::make_unique<CPerson>('E');
        teacher->m_sLastName = "Teach";
        teacher->m_sFirstName = "Ann";
        const uint32_t ann = Add(TABLE_PERSON, std::move(teacher))->m_nCode;
        const uint32_t partner = AddStudent("Partner", "Pat")->m_nCode;
        auto p = std::make_unique<CPerson>('C');
        // Each text field gets "text N" in this order, so a field stored in the wrong place shows
        // up as a wrong number.
        std::string* texts[] = {&p->m_sLastName, &p->m_sFirstName, &p->m_sText9,    &p->m_sText10,  &p->m_sAddress1,
                                &p->m_sAddress2, &p->m_sCity,      &p->m_sState,    &p->m_sZip,     &p->m_sText16,
                                &p->m_sText17,   &p->m_sPhone1,    &p->m_sPhone2,   &p->m_sText20,  &p->m_sFax,
                                &p->m_sEmail,    &p->m_sText23};
        int i = 0;
        for (std::string* t : texts) *t = "text " + std::to_string(++i);
        p->m_cStatus = 0;      // inactive
        p->m_cField33 = '7';   // a contact mode no button stands for
        p->m_cSex = 'M';
        p->m_nField34 = 1;
        p->m_dBirthday = MakeDate(1980, 5, 17, 9, 30);
        p->m_dAnniversary = MakeDate(2005, 6, 1, 0, 0);
        p->m_nTeacher = ann;
        // The same teacher is used for two codes, and the partner for m_nCode32 and m_nCode31. The
        // page is expected to show the partner as the one depended on.
        p->m_nCode28 = ann;
        p->m_nCode29 = department;
        p->m_nReferredBy = source;
        p->m_nCode32 = partner;
        p->m_nCode31 = partner;
        // The empty middle note must survive the round trip between the other two lines.
        p->m_Notes = {"first line", "", "third line"};
        // Category codes the person belongs to: the mailing list and the program.
        p->m_Numbers = {mailList, program};
        return Add(TABLE_PERSON, std::move(p));
    }
};

TEST_F(PersonSheetTest, APersonRoundTripsUnchangedThroughEveryPage)
{
    const uint32_t code = AddFullStudent()->m_nCode;
    CPerson before;
    before.CopyFrom(*Person(code));
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Person data");
        // The sheet is expected to hide its Apply button.
        EXPECT_FALSE(d.GetDlgItem(ui::ID_APPLY_NOW)->IsWindowVisible());
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        // m_cStatus 0 checks Inactive. Contact mode '7' leaves all three contact buttons
        // unchecked.
        EXPECT_EQ(page.IsDlgButtonChecked(CDialogPersonData::kIdInactive), 1);
        for (int id : {CDialogPersonData::kIdMail, CDialogPersonData::kIdEmailMode, CDialogPersonData::kIdNoContact})
            EXPECT_EQ(page.IsDlgButtonChecked(id), 0);
        EXPECT_EQ(page.GetDlgItemText(CDialogPersonData::kIdDependsOn), "On:Pat Partner");
        // Each page is visited and then the first one again, so every page loads and gives back
        // its fields before OK.
        for (int p = 1; p < PersonSheet(d).GetPageCount(); ++p) EXPECT_TRUE(PersonSheet(d).SetActivePage(p)) << p;
        EXPECT_TRUE(PersonSheet(d).SetActivePage(0));
        ui::test::Click(d, ui::IDOK);
    });
    // EditTableItem returns 2 when OK changed nothing. The record stays equal to the copy, both in
    // memory and after Reopen.
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 2) << "OK without a change";
    EXPECT_TRUE(Person(code)->IsEqual(before));
    Reopen();
    EXPECT_TRUE(Person(code)->IsEqual(before));
}

TEST_F(PersonSheetTest, PageChangesAreStoredAndCancelPutsThePersonBack)
{
    const uint32_t code = AddFullStudent()->m_nCode;
    CPerson before;
    before.CopyFrom(*Person(code));
    // Cancel after a change asks; Yes leaves the person as it was.
    Script([&](ui::Dialog& d) {
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        // The comments are typed with a trailing line break, and Active is clicked so the status
        // also changes.
        ui::test::SetText(page, CDialogPersonData::kIdComments, "one\r\ntwo\r\n");
        ui::test::Click(page, CDialogPersonData::kIdActive);
        EXPECT_TRUE(PersonSheet(d).SetActivePage(1));
        ui::test::Click(d, ui::IDCANCEL);
    });
    // The answer to the question that Cancel after a change asks. Yes drops the changes.
    Answer({IDYES});
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 2);
    EXPECT_TRUE(Person(code)->IsEqual(before));

    // An empty last name keeps the page, with a message; then the changes are stored.
    Script([&](ui::Dialog& d) {
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        ui::test::SetText(page, CDialogPersonData::kIdLastName, "");
        // An empty last name keeps the first page. SetActivePage fails and the message is shown.
        EXPECT_FALSE(PersonSheet(d).SetActivePage(1));
        EXPECT_EQ(Boxes().back(), "Student's name not entered.");
        ui::test::SetText(page, CDialogPersonData::kIdLastName, "Newname");
        ui::test::SetText(page, CDialogPersonData::kIdComments, "one\r\ntwo\r\n");
        ui::test::Click(page, CDialogPersonData::kIdActive);
        ui::test::Click(d, ui::IDOK);
    });
    // The answer for the missing-name box. The later OK stores, and EditTableItem returns 1.
    Answer({IDOK});
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
    Reopen();
    const CPerson& after = *Person(code);
    EXPECT_EQ(after.m_sLastName, "Newname");
    // The trailing line break gives no empty third note: "one\r\ntwo\r\n" becomes two lines.
    EXPECT_EQ(after.m_Notes, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(after.m_cStatus, 'A');
    // Active also clears m_nCode31, while the contact mode '7' that no button stands for is kept.
    EXPECT_EQ(after.m_nCode31, NO_CODE) << "Active clears the depends-on person";
    EXPECT_EQ(after.m_cField33, '7');
    EXPECT_EQ(after.m_cStamp2User, 1);
}

// Text a record cannot store is refused while the sheet is open, naming the field; shortened,
// the edit is saved with the clerk's other changes.
TEST_F(PersonSheetTest, TextTooLongToStoreIsRefusedInTheSheet)
{
    const uint32_t code = AddUncontacted("Lee", "Ann");
    // 4095 characters is the longest stored line. One more is refused.
    const std::string longest(4095, 'x');
    const std::string tooLong(4096, 'x');
    Script([&](ui::Dialog& d) {
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        ui::test::SetText(page, CDialogPersonData::kIdFirstName, "Anne");
        // Over-long comments are refused when leaving the page. Over-long address text is refused
        // on OK, and the sheet stays open until a second OK with a short address.
        ui::test::SetText(page, CDialogPersonData::kIdComments, "short\r\n" + tooLong);
        EXPECT_FALSE(PersonSheet(d).SetActivePage(1));
        ui::test::SetText(page, CDialogPersonData::kIdComments, "short\r\n" + longest);
        ui::test::SetText(page, 1029, tooLong);  // address line 1
        ui::test::Click(d, ui::IDOK);
        ui::test::SetText(page, 1029, "1 Main St");
        ui::test::Click(d, ui::IDOK);
    });
    // One OK answer for each of the two refusals.
    Answer({IDOK, IDOK});
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "A line of the comments is too long: 4096 characters, at most 4095 can be stored.");
    EXPECT_EQ(Boxes()[1], "Address line 1 is too long: 4096 characters, at most 4095 can be stored.");
    Reopen();
    const CPerson& after = *Person(code);
    EXPECT_EQ(after.m_sFirstName, "Anne");
    EXPECT_EQ(after.m_sAddress1, "1 Main St");
    EXPECT_EQ(after.m_Notes, (std::vector<std::string>{"short", longest}));
}

// A contact mode without its address keeps the page, names the fields it needs and puts the
// caret in the first of them that is empty.
TEST_F(PersonSheetTest, ContactModeNeedsItsAddress)
{
    const uint32_t code = AddStudent("Lee", "Ann")->m_nCode;
    std::vector<int> focused;
    Script([&](ui::Dialog& d) {
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        ui::test::Click(page, CDialogPersonData::kIdMail);
        // Only the first address line is filled. Mail also needs City, State and ZIP, so the caret
        // goes to City, the first empty one.
        page.SetDlgItemText(CDialogPersonData::kIdAddress1, "1 Main St");
        EXPECT_FALSE(PersonSheet(d).SetActivePage(1));
        focused.push_back(page.GetFocusId());
        // Email with no address entered is refused, and the caret goes to the Email field.
        ui::test::Click(page, CDialogPersonData::kIdEmailMode);
        EXPECT_FALSE(PersonSheet(d).SetActivePage(1));
        focused.push_back(page.GetFocusId());
        // None needs no address, so the page can be left and OK stores contact mode '0'.
        ui::test::Click(page, CDialogPersonData::kIdNoContact);
        EXPECT_TRUE(PersonSheet(d).SetActivePage(1));
        ui::test::Click(d, ui::IDOK);
    });
    Answer({IDOK, IDOK});
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Incomplete address.\nContact mode \"Mail\" needs Address line 1, City, State and ZIP; "
                           "fill them in, or choose \"Email\" or \"None\" under Contact mode.",
                           "No email address entered.\nContact mode \"Email\" needs the Email field; fill it in, or "
                           "choose \"Mail\" or \"None\" under Contact mode."}));
    EXPECT_EQ(focused, (std::vector<int>{CDialogPersonData::kIdCity, CDialogPersonData::kIdEmail}));
    EXPECT_EQ(Person(code)->m_cField33, '0');
}

// Students imported from a text file: one without an e-mail address gets a contact mode that
// needs none, so every page of the sheet opens and OK stores; one with an address keeps "Email".
TEST_F(PersonSheetTest, AnImportedStudentWithoutAnEmailAddressOpensEveryPage)
{
    const std::string file = folder_ + "/students.txt";
    // Two tab-separated students: Lee has a phone but no e-mail, and Kim has an e-mail address.
    std::ofstream(file, std::ios::binary)
        << "Ann\tLee\t3/4/2026\t555-1234\t\t\t\t\t\t\t\tA\r\n"
           "Bo\tKim\t3/4/2026\t\t\t\t\t\t\tbo@x.org\t\tA\r\n";
    // File dialogs are scripted, and the first one answers with the path written above.
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers.push_back(file);
    // Two message boxes raised by the import are answered OK. Their texts are then cleared, so the
    // final check covers only the sheets.
    Answer({IDOK, IDOK});
    db_->ImportStudentsAndContracts();
    ui::test::GetHooks().messageBoxTexts.clear();
    Reopen();
    uint32_t lee = NO_CODE, kim = NO_CODE;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
        const auto* p = static_cast<const CPerson*>(e.pItem);
        if (p->m_sLastName == "Lee") lee = p->m_nCode;
        if (p->m_sLastName == "Kim") kim = p->m_nCode;
    }
    ASSERT_NE(lee, NO_CODE);
    ASSERT_NE(kim, NO_CODE);
    // Lee gets mode '0', which needs no address. Kim gets '2', which the file comment calls
    // keeping "Email".
    EXPECT_EQ(Person(lee)->m_cField33, '0');
    EXPECT_EQ(Person(kim)->m_cField33, '2');
    for (const uint32_t code : {lee, kim}) {
        int pages = 0;
        Script([&](ui::Dialog& d) {
            CDialogPersonData& page = PersonSheet(d).m_PageData;
            pages = PersonSheet(d).GetPageCount();
            // Every page must open. A contact mode that needs a missing address would stop at the
            // first page.
            for (int p = 1; p < pages; ++p) EXPECT_TRUE(PersonSheet(d).SetActivePage(p)) << p;
            EXPECT_TRUE(PersonSheet(d).SetActivePage(0));
            page.SetDlgItemText(CDialogPersonData::kIdFirstName, "Changed");
            ui::test::Click(d, ui::IDOK);
        });
        EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
        EXPECT_GT(pages, 1);
        EXPECT_EQ(Person(code)->m_sFirstName, "Changed");
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(PersonSheetTest, ReferralCreditIsAddedOnlyWhenTheSheetEndsWithOk)
{
    const uint32_t referrer = AddStudent("Ref", "Rita")->m_nCode;
    const uint32_t code = AddUncontacted("Lee", "Ann");
    // Counts type 'c' payments in the whole table, so it also catches credits for anyone else.
    auto countCredits = [&] {
        int n = 0;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
            if (static_cast<const CPaymentRecord*>(e.pItem)->m_cType == 'c') ++n;
        return n;
    };
    auto chooseReferrer = [&](ui::Dialog& d) {
        CDialogPersonData& page = PersonSheet(d).m_PageData;
        ui::ComboBox* combo = page.Combo(CDialogPersonData::kIdReferredBy);
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->GetCount(); ++i)
            if (static_cast<uint32_t>(combo->GetItemData(i)) == referrer) ui::test::SelectItem(page, CDialogPersonData::kIdReferredBy, i);
        // Lets the combo's selection notification run before the script goes on to end the sheet.
        ui::Application::PumpMessages();
    };
    // Cancel first, then OK. Only the OK ending is expected to leave a credit.
    for (int ending : {ui::IDCANCEL, ui::IDOK}) {
        SCOPED_TRACE(ending);
        Script([&](ui::Dialog& d) {
            EXPECT_TRUE(Boxes().empty()) << "no question at load";
            chooseReferrer(d);
            ui::test::Click(d, ending);
        });
        // Yes to the question that offers the credit. The next script fills the credit dialog
        // through the same amount and OK ids as the payment dialogs, 1136 and 1000.
        Answer({IDYES});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1077), "Credit for referral of Ann Lee");
            ui::test::SetText(d, 1136, "25");
            ui::test::Click(d, 1000);
        });
        db_->EditTableItem(TABLE_PERSON, code, nullptr);
        EXPECT_EQ(countCredits(), ending == ui::IDOK ? 1 : 0);
        // Cleared so the next run's "no question at load" check sees only its own boxes.
        ui::test::GetHooks().messageBoxTexts.clear();
    }
    Reopen();
    ASSERT_EQ(countCredits(), 1);
    for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
        const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
        EXPECT_EQ(p->m_nPerson, referrer);
        EXPECT_DOUBLE_EQ(p->m_dAmount, 25.0);
    }
}

// The referral credit and the person are stored as one: each write of the sheet's OK failing in
// turn (a full disk), the sheet stays open or both are stored, and a second OK stores both; the
// referrer has one 25.00 credit in the end.
TEST_F(PersonSheetTest, AReferralCreditIsStoredWithThePerson)
{
    // Each run starts a fresh database. skip, from 0 to 23, moves the injected disk-full error to
    // a later write of the sheet's OK.
    for (int skip = 0; skip < 24; ++skip) {
        SCOPED_TRACE(skip);
        TearDown();
        SetUp();
        const uint32_t referrer = AddStudent("Ref", "Rita")->m_nCode;
        const uint32_t code = AddUncontacted("Lee", "Ann");
        auto credits = [&] {
            long long cents = 0;
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
                const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
                // Amounts are summed in cents, so one 25.00 credit compares as exactly 2500.
                if (p->m_cType == 'c' && p->m_nPerson == referrer) cents += static_cast<long long>(p->m_dAmount * 100.0 + 0.5);
            }
            return cents;
        };
        bool stayedOpen = false;
        Script([&](ui::Dialog& d) {
            CDialogPersonData& page = PersonSheet(d).m_PageData;
            ui::ComboBox* combo = page.Combo(CDialogPersonData::kIdReferredBy);
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->GetCount(); ++i)
                if (static_cast<uint32_t>(combo->GetItemData(i)) == referrer)
                    ui::test::SelectItem(page, CDialogPersonData::kIdReferredBy, i);
            ui::Application::PumpMessages();
            // Any question (text with '?') is answered No, and any other box OK. That keeps failed
            // writes from being retried through a dialog.
            ui::test::GetHooks().onMessageBox = [](const std::string& text) {
                ui::test::GetHooks().messageBoxAnswers.push_front(text.find('?') != std::string::npos ? IDNO : IDOK);
            };
            // Until the sheet's road has ended: whatever it writes after the OK may fail.
            host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write, skip);
            ui::test::Click(d, ui::IDOK);
            // If a write failed, the sheet stays open with no credit stored. A second OK must then
            // store the person and the credit together.
            stayedOpen = !d.HasEnded();
            if (stayedOpen) {
                EXPECT_EQ(credits(), 0) << "no credit without its person";
                ui::test::Click(d, ui::IDOK);
            }
            EXPECT_TRUE(d.HasEnded());
        });
        Answer({IDYES});
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, 1136, "25");
            ui::test::Click(d, 1000);
        });
        db_->EditTableItem(TABLE_PERSON, code, nullptr);
        // The injected errors and the hook are cleared before Reopen, so the reads are not failed
        // too.
        host::ClearInjectedFileErrors();
        ui::test::GetHooks().onMessageBox = nullptr;
        Reopen();
        // Whichever write failed, the referrer ends with exactly one 25.00 credit.
        EXPECT_EQ(credits(), 2500);
    }
}

TEST_F(PersonSheetTest, ContactDatesAgainstTodayOnTheFixedClock)
{
    // Midnight of the fixed Saturday, with yesterday for the refused dates.
    const DATE today = MakeDate(2026, 3, 7, 0, 0);
    const DATE yesterday = MakeDate(2026, 3, 6, 0, 0);
    struct Case {
        const char* what;
        int doneBox;       // the "Done" box checked, 0 none
        int dateField;
        DATE date;
        int kindButton;    // the next-contact kind, 0 untouched
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"mail-out today", 0, CDialogContact::kIdMailDate, today, 0, nullptr},
        {"mail-out yesterday", 0, CDialogContact::kIdMailDate, yesterday, 0, "Mail out date is before today's date."},
        {"mail-out yesterday, done", CDialogContact::kIdMailDone, CDialogContact::kIdMailDate, yesterday, 0, nullptr},
        {"next today", 0, CDialogContact::kIdNextDate, today, CDialogContact::kIdNextPhone, nullptr},
        {"next yesterday", 0, CDialogContact::kIdNextDate, yesterday, CDialogContact::kIdNextPhone,
         "Next contact date is before today's date."},
        {"next yesterday, done", CDialogContact::kIdNextDone, CDialogContact::kIdNextDate, yesterday,
         CDialogContact::kIdNextPhone, nullptr},
        {"next yesterday, kind None", 0, CDialogContact::kIdNextDate, yesterday, CDialogContact::kIdNextNone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInterview record;
        record.m_dDate = MakeDate(2026, 3, 6, 15, 0);
        CInterview before;
        before.CopyFrom(record);
        Script([&](ui::Dialog& d) {
            auto& dialog = static_cast<CDialogContact&>(d);
            // The mail-date cases turn mail-out on first. The date is set after the buttons, so
            // their clicks cannot reset it.
            if (c.dateField == CDialogContact::kIdMailDate) ui::test::Click(d, CDialogContact::kIdMailOut);
            if (c.kindButton != 0) ui::test::Click(d, c.kindButton);
            if (c.doneBox != 0) ui::test::Click(d, c.doneBox);
            (c.dateField == CDialogContact::kIdMailDate ? dialog.m_MailDate : dialog.m_NextDate).SetValue(c.date);
            ui::test::Click(d, CDialogContact::kIdOk);
            if (c.refusal != nullptr) {
                EXPECT_EQ(Boxes().back(), c.refusal);
                EXPECT_FALSE(dialog.HasEnded());
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        // One OK answer only for rows that expect a refusal message.
        if (c.refusal != nullptr) Answer({IDOK});
        CDialogContact dialog(db_.get());
        dialog.m_pInterview = &record;
        const int result = dialog.DoModal();
        EXPECT_EQ(result, c.refusal == nullptr ? ui::IDOK : ui::IDCANCEL);
        // Refused or cancelled: the record is as it was.
        if (c.refusal != nullptr) {
            // A refused OK followed by Cancel leaves the record equal to the copy taken before.
            EXPECT_TRUE(record.IsEqual(before));
        }
        // Cleared so each row's Boxes().back() is its own message.
        ui::test::GetHooks().messageBoxTexts.clear();
    }
}

TEST_F(PersonSheetTest, ContactRecordOfAPersonIsEditedOnACopy)
{
    CPerson* person = AddStudent("Lee", "Ann");
    auto interview = std::make_unique<CInterview>();
    interview->m_dDate = MakeDate(2026, 3, 6, 15, 0);
    interview->m_Comments = {"called", "will come"};
    person->m_Interviews.push_back(std::move(interview));
    // Stored first, so the sheet opens on a person that already has one contact record.
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PERSON, person->m_nCode, person), 1);
    const uint32_t code = person->m_nCode;
    CPerson before;
    before.CopyFrom(*Person(code));
    // The contact record is named by a copy of it as shown.
    CInterview shown;
    shown.CopyFrom(*Person(code)->m_Interviews[0]);
    // The token names the record to edit through a copy of it ('I'), so the editor edits a copy
    // and not the stored record itself.
    const stDataToken contact = MakeDataToken('I', 0.0, &shown);
    // OK without a change is a cancel; a typed change that is then cancelled leaves the person.
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CDialogContact::kIdComments), "called\r\nwill come\r\n");
        ui::test::Click(d, CDialogContact::kIdOk);
    });
    // Returns 2 both for an untouched OK and for a cancelled change. The person stays equal to the
    // copy taken before.
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, &contact), 2);
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogContact::kIdComments, "changed");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, &contact), 2);
    EXPECT_TRUE(Person(code)->IsEqual(before));
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogContact::kIdComments, "changed\r\nagain");
        ui::test::Click(d, CDialogContact::kIdOk);
    });
    // The stored comments are split at the break: "changed\r\nagain" becomes two lines, as Reopen
    // shows.
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, &contact), 1);
    Reopen();
    EXPECT_EQ(Person(code)->m_Interviews[0]->m_Comments, (std::vector<std::string>{"changed", "again"}));
}

// A new contact record left empty is not dropped in silence: OK says what is missing and keeps
// the dialog open; filled in, it is added; cancelled, nothing is.
TEST_F(PersonSheetTest, AnEmptyNewContactRecordSaysWhatIsMissing)
{
    const uint32_t code = AddFullStudent()->m_nCode;
    const std::string missing =
        "The contact record is empty. Choose who made the contact, the source, the proposal or the program "
        "reviewed, write a comment or plan a follow-up; Cancel leaves the record out.";
    for (int ending : {ui::IDCANCEL, ui::IDOK}) {
        SCOPED_TRACE(ending);
        ui::test::GetHooks().messageBoxTexts.clear();
        Script([&](ui::Dialog& d) {
            CPropertySheetPerson& sheet = PersonSheet(d);
            for (int p = 0; p < sheet.GetPageCount(); ++p)
                if (sheet.GetPage(p) == &sheet.m_PageInterviews) {
                    EXPECT_TRUE(sheet.SetActivePage(p));
                }
            // Add opens the contact dialog driven by the second script. The list count checked
            // next is 1 only when that record was filled in.
            ui::test::Click(sheet.m_PageInterviews, CDialogInterviewList::kIdAdd);
            EXPECT_EQ(sheet.m_PageInterviews.List(CDialogInterviewList::kIdList)->GetCount(), ending == ui::IDOK ? 1 : 0);
            ui::test::Click(d, ui::IDOK);
        });
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Contact record");
            ui::test::Click(d, CDialogContact::kIdOk);
            EXPECT_FALSE(d.HasEnded()) << "an empty record stays open";
            if (ending == ui::IDOK) {
                ui::test::SetText(d, CDialogContact::kIdComments, "asked about salsa");
                ui::test::Click(d, CDialogContact::kIdOk);
            } else {
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        // The answer for the one "empty record" message that the first OK of the contact dialog
        // raises.
        Answer({IDOK});
        db_->EditTableItem(TABLE_PERSON, code, nullptr);
        // Exactly one message in both runs: the empty-record one, never a second box.
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{missing});
        EXPECT_EQ(Person(code)->m_Interviews.size(), ending == ui::IDOK ? 1u : 0u);
    }
}

TEST_F(PersonSheetTest, AnEmployeeIsEditedInTheTeacherDialog)
{
    auto e = std::make_unique<CPerson>('E');
    e->m_sLastName = "Teach";
    e->m_cStatus = 'A';
    const uint32_t code = Add(TABLE_PERSON, std::move(e))->m_nCode;
    Script([](ui::Dialog& d) {
        // A type 'E' person opens the teacher dialog instead of the person sheet.
        ASSERT_NE(dynamic_cast<CDialogTeacherData*>(&d), nullptr);
        EXPECT_EQ(d.GetDlgItemText(CDialogTeacherData::kIdDependsOn), "On: None");
        ui::test::Click(d, CDialogTeacherData::kIdInactive);
        ui::test::Click(d, CDialogTeacherData::kIdOk);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
    Reopen();
    // Inactive stores NUL in m_cStatus, where Active is 'A'.
    EXPECT_EQ(Person(code)->m_cStatus, 0) << "Inactive stores NUL";
}

// Choosing a supervisor gives the employee the supervisor's department, and keeps the choice.
// Return in a field of the Person data dialogs (the teacher's, the student's sheet, the short form
// of a new customer) stores the person and closes, as OK does; in the comments it starts a new
// line, on Cancel it cancels.
TEST_F(PersonSheetTest, ReturnInAPersonDataFieldStoresAndCloses)
{
    const struct {
        const char* name;
        char type;
        int field;
        bool stores;
    } cases[] = {
        {"teacher, last name", 'E', CDialogTeacherData::kIdLastName, true},
        {"teacher, birthday", 'E', CDialogTeacherData::kIdBirthday, true},
        {"teacher, status", 'E', CDialogTeacherData::kIdActive, true},
        {"teacher, comments", 'E', CDialogTeacherData::kIdComments, false},
        {"teacher, Cancel", 'E', ui::IDCANCEL, false},
        {"student, first name", 'C', CDialogPersonData::kIdFirstName, true},
        {"student, anniversary", 'C', CDialogPersonData::kIdAnniversary, true},
        {"student, comments", 'C', CDialogPersonData::kIdComments, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto person = std::make_unique<CPerson>(c.type);
        person->m_sLastName = "Gagnon";
        person->m_sFirstName = "Dana";
        person->m_cStatus = 'A';
        person->m_cField33 = '0';  // no contact mode, so that no address is asked for
        const uint32_t code = Add(TABLE_PERSON, std::move(person))->m_nCode;
        const bool teacher = c.type == 'E';
        Script([&](ui::Dialog& d) {
            // The teacher's fields are on its dialog. A student's are on the data page of the
            // sheet.
            ui::Dialog& fields = teacher ? d : static_cast<ui::Dialog&>(PersonSheet(d).m_PageData);
            ui::test::SetText(fields, teacher ? CDialogTeacherData::kIdLastName : CDialogPersonData::kIdLastName,
                              "Gagnon-Roy");
            // Focus goes to the chosen field, or to the dialog's Cancel button, and Return is then
            // pressed on the dialog.
            ASSERT_TRUE(ui::test::Focus(c.field == ui::IDCANCEL ? d : fields, c.field));
            ui::test::PressKey(d, ui::VK_RETURN);
            // Return on Cancel has ended the dialog unchanged, and EditTableItem returns 2 below.
            if (c.field == ui::IDCANCEL) return;
            EXPECT_EQ(d.HasEnded(), c.stores);
            // When Return only started a new line in the comments, OK is clicked, so every
            // non-Cancel case stores "Gagnon-Roy".
            if (!d.HasEnded()) ui::test::Click(d, teacher ? CDialogTeacherData::kIdOk : ui::IDOK);
        });
        if (c.field == ui::IDCANCEL) {
            EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 2);
            EXPECT_EQ(Person(code)->m_sLastName, "Gagnon");
            continue;
        }
        EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
        EXPECT_EQ(Person(code)->m_sLastName, "Gagnon-Roy");
    }
    // The short form of a new customer.
    CPerson walkIn('C');
    CDialogNewCustomer form(db_.get());
    form.m_pPerson = &walkIn;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Person data");
        ui::test::SetText(d, 1023, "Gagnon");
        // Return in the ZIP field of the new-customer form ends it with IDOK and fills the local
        // person's last name.
        ASSERT_TRUE(ui::test::Focus(d, 1037));  // ZIP
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(form.DoModal(), ui::IDOK);
    EXPECT_EQ(walkIn.m_sLastName, "Gagnon");
}

TEST_F(PersonSheetTest, ChosenSupervisorGivesTheTeacherHisDepartment)
{
    const uint32_t latin = AddCategory("Latin", 'D')->m_nCode;
    // A second department, so the test would catch a department that is chosen by default instead
    // of one taken from the supervisor.
    AddCategory("Ballroom", 'D');
    auto boss = std::make_unique<CPerson>('E');
    boss->m_sLastName = "Boss";
    boss->m_sFirstName = "Bea";
    boss->m_nCode29 = latin;
    const uint32_t bossCode = Add(TABLE_PERSON, std::move(boss))->m_nCode;
    auto e = std::make_unique<CPerson>('E');
    e->m_sLastName = "Teach";
    const uint32_t code = Add(TABLE_PERSON, std::move(e))->m_nCode;
    Script([](ui::Dialog& d) {
        ui::ComboBox* supervisor = d.Combo(CDialogTeacherData::kIdSupervisor);
        const int at = supervisor->FindStringExact(-1, "Boss, Bea");
        ASSERT_GE(at, 0);
        ui::test::SelectItem(d, CDialogTeacherData::kIdSupervisor, at);
        // The selection's notification fills the department before the texts are read.
        ui::Application::PumpMessages();
        EXPECT_EQ(d.GetDlgItemText(CDialogTeacherData::kIdSupervisor), "Boss, Bea");
        EXPECT_EQ(d.GetDlgItemText(CDialogTeacherData::kIdDepartment), "Latin");
        ui::test::Click(d, CDialogTeacherData::kIdOk);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, code, nullptr), 1);
    Reopen();
    // Both the chosen supervisor and the department taken from the boss, Latin, are stored.
    EXPECT_EQ(Person(code)->m_nCode28, bossCode);
    EXPECT_EQ(Person(code)->m_nCode29, latin);
}

// A category dialog of kind Dialog on `category`.
template <class Dialog>
std::function<std::unique_ptr<ui::Dialog>()> CategoryDialog(CDatabase* database, CCategory& category)
{
    // The lambda captures the category by reference. It must be called while the test's local
    // category is alive, which it is inside the loop.
    return [database, &category]() -> std::unique_ptr<ui::Dialog> {
        auto d = std::make_unique<Dialog>(database);
        d->m_pCategory = &category;
        return d;
    };
}

// A name that is missing is refused with its message; the dialog stays open with the focus on
// the field and nothing is stored.
TEST_F(PersonSheetTest, MissingNamesAreRefused)
{
    CPerson teacher('E');
    teacher.m_sLastName = "Teach";
    CCategory category('P');
    category.m_sName = "Ballroom";
    CCategory account('A');
    account.m_sName = "Checking";
    struct stCase {
        const char* name;
        std::function<std::unique_ptr<ui::Dialog>()> make;
        int field;
        const char* typed;
        int ok;
        const char* message;
    };
    // Blank text counts as missing, so " " for the teacher and "  " for the account category are
    // refused like "".
    const stCase cases[] = {
        {"teacher without a name", [&] { return std::make_unique<CDialogTeacherData>(db_.get(), &teacher); },
         CDialogTeacherData::kIdLastName, " ", CDialogTeacherData::kIdOk, "Teacher's name not entered."},
        {"category without a name", CategoryDialog<CDialogAddCategory>(db_.get(), category), 1019, "", ui::IDOK,
         "Category name not entered."},
        {"account category without a name", CategoryDialog<CDialogAddCategoryAccount>(db_.get(), account), 1019, "  ",
         ui::IDOK, "Category name not entered."},
        {"new student without a name", [&] { return std::make_unique<CDialogAddPerson>(db_.get()); },
         CDialogAddPerson::kIdLastName, "", CDialogAddPerson::kIdAddNew, "Student's name not entered."},

    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::test::GetHooks().messageBoxTexts.clear();
        Answer({IDOK});
        std::unique_ptr<ui::Dialog> dialog = c.make();
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, c.field, c.typed);
            ui::test::Click(d, c.ok);
            EXPECT_FALSE(d.HasEnded());
            EXPECT_EQ(d.GetFocusId(), c.field);
            // EndDialog cancels after the checks, so DoModal returns and the next case can run.
            d.EndDialog(ui::IDCANCEL);
        });
        dialog->DoModal();
        // Each case raises exactly its one message.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    }
    // Refused and then cancelled, none of the edited objects took the blank name.
    EXPECT_EQ(teacher.m_sLastName, "Teach");
    EXPECT_EQ(category.m_sName, "Ballroom");
    EXPECT_EQ(account.m_sName, "Checking");
}

TEST_F(PersonSheetTest, WeeklyDatesFollowTheSlots)
{
    // Saturday 2026-03-07 at 9:00. The dates start from the following days, so day 2 falls on
    // Monday the 9th, 3 on Tuesday the 10th and 5 on Thursday the 12th.
    const DATE saturday = MakeDate(2026, 3, 7, 9, 0);
    // A slot is a day number, an hour and minute 0.
    auto slot = [](int day, int hour) { return stDaySchedule{day, hour, 0}; };
    struct Case {
        const char* what;
        std::vector<stDaySchedule> slots;
        std::vector<DATE> dates;
    } cases[] = {
        {"Monday and Thursday",
         {slot(2, 10), slot(5, 18)},
         {MakeDate(2026, 3, 9, 10, 0), MakeDate(2026, 3, 12, 18, 0), MakeDate(2026, 3, 16, 10, 0),
          MakeDate(2026, 3, 19, 18, 0)}},
        {"one slot", {slot(3, 19)}, {MakeDate(2026, 3, 10, 19, 0), MakeDate(2026, 3, 17, 19, 0), MakeDate(2026, 3, 24, 19, 0)}},
        {"two on one weekday",
         {slot(2, 10), slot(2, 18)},
         {MakeDate(2026, 3, 9, 10, 0), MakeDate(2026, 3, 9, 18, 0), MakeDate(2026, 3, 16, 10, 0),
          MakeDate(2026, 3, 16, 18, 0)}},
    };
    // The number of dates asked for is the length of the expected list. Two slots on one weekday
    // give both times before the next week.
    for (const Case& c : cases)
        EXPECT_EQ(CPageSchedulePerson::WeeklyDates(saturday, c.slots, c.dates.size()), c.dates) << c.what;
}

TEST_F(PersonSheetTest, PurchasedActivitiesAreChangedAndSavedAtOnce)
{
    const uint32_t code = AddUncontacted("Lee", "Ann");
    const uint32_t purchase = AddPrivateLessons(code, 3, 45)->m_nCode;

    Script([&](ui::Dialog& d) {
        // Page 3 is the purchased-activities page.
        ASSERT_TRUE(PersonSheet(d).SetActivePage(3));
        CPageSchedulePerson& page = PersonSheet(d).m_PageSchedule;
        ui::ListBox* list = page.List(CPageSchedulePerson::kIdList);
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_NE(list->GetText(0).find(" (3 items unscheduled)"), std::string::npos) << list->GetText(0);
        // Schedule one is disabled until a row is selected.
        EXPECT_FALSE(page.GetDlgItem(CPageSchedulePerson::kIdScheduleOne)->IsWindowEnabled());
        ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
        ASSERT_TRUE(page.GetDlgItem(CPageSchedulePerson::kIdScheduleOne)->IsWindowEnabled());
        // The status dialog, cancelled, changes nothing.
        Script([](ui::Dialog& status) {
            EXPECT_EQ(status.GetTemplateId(), 231);
            EXPECT_EQ(status.GetWindowText(), "Set schedule item status");
            ui::test::Click(status, ui::IDCANCEL);
        });
        ui::test::Click(page, CPageSchedulePerson::kIdScheduleOne);
        // The status dialog was cancelled, so the item still has its three tokens.
        EXPECT_EQ(Purchase(purchase)->m_Items[0]->m_Tokens.size(), 3u);
        ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
        ui::test::Click(page, CPageSchedulePerson::kIdSplit);
        // A split is saved at once: the purchase read from the database already has four tokens.
        EXPECT_EQ(Purchase(purchase)->m_Items[0]->m_Tokens.size(), 4u);
        // The split lesson (its row stands for the item's unscheduled lessons): join it with its
        // unused half.
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_NE(list->GetText(0).find("[Split 1 times]"), std::string::npos) << list->GetText(0);
        EXPECT_NE(list->GetText(0).find(" (4 items unscheduled)"), std::string::npos) << list->GetText(0);
        ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
        ui::test::Click(page, CPageSchedulePerson::kIdUnsplit);
        // Unsplit also saves at once. The sheet's Cancel does not undo it, so after Reopen three
        // tokens remain, each worth 45 and unsplit.
        ui::test::Click(d, ui::IDCANCEL);
    });
    db_->EditTableItem(TABLE_PERSON, code, nullptr);
    Reopen();
    const CPurchaseItem& stored = *Purchase(purchase)->m_Items[0];
    ASSERT_EQ(stored.m_Tokens.size(), 3u);
    for (const auto& t : stored.m_Tokens) {
        EXPECT_EQ(t->m_nLessonValue, 45);
        EXPECT_EQ(t->m_nSplitCount, 0u);
    }
}

// "Mark as used" on an unscheduled lesson dates it with the day of use, not the time of day.
TEST_F(PersonSheetTest, LessonMarkedUsedIsDatedWithTheDay)
{
    // The clock reads 15:45, yet the used lesson must carry midnight of that day.
    FixClock(2026, 3, 2, 15, 45);
    const uint32_t code = AddUncontacted("Lee", "Ann");
    auto teacher = std::make_unique<CPerson>('E');
    teacher->m_sLastName = "Teach";
    const uint32_t teach = Add(TABLE_PERSON, std::move(teacher))->m_nCode;
    CPurchaseRecord* lessons = AddPrivateLessons(code, 1, 50);
    lessons->m_Items[0]->m_Tokens[0]->m_nField8 = teach;  // has its teacher
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, lessons->m_nCode, lessons), 1);
    const uint32_t purchase = lessons->m_nCode;
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(PersonSheet(d).SetActivePage(3));
        CPageSchedulePerson& page = PersonSheet(d).m_PageSchedule;
        ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
        ui::test::Click(page, CPageSchedulePerson::kIdMarkUsed);
        ui::test::Click(d, ui::IDCANCEL);
    });
    db_->EditTableItem(TABLE_PERSON, code, nullptr);
    Reopen();
    const CScheduleToken& used = *Purchase(purchase)->m_Items[0]->m_Tokens[0];
    // Mark as used gives state 'U' and is saved even though the sheet was cancelled.
    EXPECT_EQ(used.m_cState, 'U');
    EXPECT_DOUBLE_EQ(used.m_dDate, MakeDate(2026, 3, 2, 0, 0));
}

// The similar names are found by their letters: a name typed without its accents lists the
// student who has them, so the clerk is shown the duplicate before adding one.
TEST_F(PersonSheetTest, AddOrSelectListsSimilarNamesWithoutTheirAccents)
{
    AddStudent("\xC1lvarez", "Ana");
    AddStudent("L\xE9vesque", "Paul");
    AddStudent("Smith", "Ann");
    const struct {
        const char* typed;
        std::vector<std::string> listed;
    } cases[] = {
        {"alv", {"\xC1lvarez, Ana"}},
        {"LEVES", {"L\xE9vesque, Paul"}},
        {"l\xE9v", {"L\xE9vesque, Paul"}},
        {"zz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The typed text is copied into a string that the script's lambda can capture by
        // reference.
        const std::string typed = c.typed;
        std::vector<std::string> listed;
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, CDialogAddPerson::kIdLastName, typed);
            ui::ListBox* list = d.List(CDialogAddPerson::kIdList);
            for (int i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetText(i));
            ui::test::Click(d, ui::IDCANCEL);
        });
        CDialogAddPerson dialog(db_.get());
        dialog.DoModal();
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(PersonSheetTest, AddOrSelectAddsANewStudentThroughTheSheet)
{
    AddStudent("Smith", "Ann");
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "Jones");
        ui::test::SetText(d, CDialogAddPerson::kIdFirstName, "Bo");
        ui::test::Click(d, CDialogAddPerson::kIdAddNew);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(PersonSheet(d).m_PageData.GetDlgItemText(CDialogPersonData::kIdLastName), "Jones");
        // None is chosen so the new student needs no address on OK.
        ui::test::Click(PersonSheet(d).m_PageData, CDialogPersonData::kIdNoContact);
        ui::test::Click(d, ui::IDOK);
    });
    // AddOrSelectStudent returns 1 when the student was added through the sheet. Exactly one
    // "Jones, Bo" of type 'C' exists after Reopen.
    EXPECT_EQ(db_->AddOrSelectStudent(), 1);
    Reopen();
    int jones = 0;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
        const auto* p = static_cast<const CPerson*>(e.pItem);
        if (p->m_sLastName == "Jones" && p->m_sFirstName == "Bo" && p->m_cType == 'C') ++jones;
    }
    EXPECT_EQ(jones, 1);
}

}  // namespace
