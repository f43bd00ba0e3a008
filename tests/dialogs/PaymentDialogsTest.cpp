// The payment received, refund and studio credit dialogs: their checks, stamps, receipt numbers,
// printing hand-overs, and the payment editor opening each by the record's type.

#include "tests/dialogs/MoneyFixture.h"

#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/DialogReceivedPayment.h"
#include "dialogs/DialogRefund.h"
#include "dialogs/DialogShoppingCart.h"
#include "dialogs/DialogStudioCredit.h"
#include "platform/ui/ListBox.h"
#include "widgets/DateTimeControl.h"

#include <algorithm>

namespace {

// Control ids that the payment tests type into or click. The received payment, refund and studio
// credit dialogs share the same amount and OK ids, so one set of cases drives all three.
constexpr int kPaymentAmount = 1136;
constexpr int kPaymentReceipt = 1371;
constexpr int kPrintReceipt = 1372;
constexpr int kPrintCheck = 1150;
constexpr int kPaymentOk = 1000;

// The fixture adds nothing to MoneyTest. Each case works on its database db_ and queues Script and
// Answer before the dialog it drives.
class PaymentDialogsTest : public MoneyTest {};

// One OK on a dialog with `amount` and `date` typed; the message shown, empty when it closed.
struct stEntryCase {
    // The amount is typed as text, so the dialog's own parsing decides what counts as zero. For
    // example "0.0009" is refused as zero, while "0.001" passes.
    const char* amount;
    const char* date;  // null: left as it is
    // A null message means the OK is expected to close the dialog with IDOK and raise no message
    // box.
    const char* message;
};

TEST_F(PaymentDialogsTest, ReceivedPaymentAmountsAndDates)
{
    // Amounts under a thousandth are refused as zero, so "0.0009" is refused and "0.001" passes.
    // "00/00/0000" is accepted. The date limit lies between 12/31/1969, which is refused, and
    // 01/01/1970, which passes.
    const stEntryCase cases[] = {
        {"0.0009", nullptr, "Zero amount payment"},
        {"0.001", nullptr, nullptr},
        {"-3", nullptr, "Negative amount payment"},
        {"20", "00/00/0000", nullptr},
        {"20", "12/31/1969", "Invalid payment date."},
        {"20", "01/01/1970", nullptr},
    };
    for (const stEntryCase& c : cases) {
        // The trace joins the amount and the date, so a failure names its row. A null date adds
        // nothing.
        SCOPED_TRACE(c.amount + std::string(" ") + (c.date ? c.date : ""));
        CPaymentRecord payment;
        payment.m_cType = 'R';
        // A description is given so that only the check the row aims at can refuse. The last part
        // of the test shows that a record without one is refused with its own message.
        payment.m_sText = "Shoes";
        CDialogReceivedPayment dialog(db_.get());
        // The dialog edits the record through this pointer, so the local payment must outlive
        // DoModal. It does, because both live in the loop body.
        dialog.m_pPayment = &payment;
        // A refused OK raises one message box. Its IDOK answer is queued only for the rows that
        // expect one.
        if (c.message) Answer({IDOK});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Non-contract payment/purchase");
            ui::test::SetText(d, kPaymentAmount, c.amount);
            // The cast holds because the scripted dialog is the CDialogReceivedPayment under test.
            // The date is set straight on the control's value, not typed.
            if (c.date) static_cast<CDialogReceivedPayment&>(d).m_Date.SetValue(CDateTime::ParseText(c.date, 0));
            ui::test::Click(d, kPaymentOk);
            // After a refusal the dialog is still open. The Cancel click ends it, so DoModal
            // returns IDCANCEL for those rows.
            if (c.message) {
                EXPECT_EQ(Boxes().back(), c.message);
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? IDCANCEL : IDOK);
    }
    // The record has an amount of 5 but no text, so OK is refused for the missing description.
    CPaymentRecord empty;
    empty.m_cType = 'R';
    empty.m_dAmount = 5.0;
    CDialogReceivedPayment dialog(db_.get());
    dialog.m_pPayment = &empty;
    Answer({IDOK});
    Script([](ui::Dialog& d) {
        ui::test::Click(d, kPaymentOk);
        EXPECT_EQ(Boxes().back(), "No description of payment");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(PaymentDialogsTest, ReceivedPaymentTakesTheNextReceiptNumberAndUnchangedIsCancel)
{
    // Pinning the clock keeps any date the dialog stamps the same on every run.
    FixClock(2026, 3, 2, 10, 0);
    // With the parameter at 41 the dialog offers 42. OK stores that number in m_nReference and
    // sets the stamp to 1.
    db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
    CPaymentRecord payment;
    payment.m_cType = 'R';
    payment.m_sText = "Shoes";
    payment.m_dAmount = 40.0;
    CDialogReceivedPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kPaymentReceipt), "42");
        ui::test::Click(d, kPaymentOk);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(payment.m_nReference, 42u);
    EXPECT_EQ(payment.m_cStamp2User, 1);

    // Nothing changed: ends as cancelled, the stamp stays.
    payment.m_cStamp2User = 7;
    // Marker values 7 and 100: if the second untouched OK wrote the record, they would change. The
    // number the record already holds, 42, is shown again, not a fresh one.
    payment.m_dStamp2Date = 100.0;
    CDialogReceivedPayment again(db_.get());
    again.m_pPayment = &payment;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kPaymentReceipt), "42");
        ui::test::Click(d, kPaymentOk);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(payment.m_cStamp2User, 7);
    EXPECT_EQ(payment.m_dStamp2Date, 100.0);
}

// A payment record still due, OK untouched: ends as cancelled and spends no receipt number.
TEST_F(PaymentDialogsTest, ReceivedPaymentStillDueSpendsNoReceiptNumber)
{
    // The parameter starts at 41. A run that spent a number would leave GetLastReceiptNumber at 42
    // and give the payment a reference.
    db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
    CPaymentRecord payment;
    payment.m_cType = 'R';
    // m_cReceived 'U' marks the payment as still due, and the test expects such a record to take
    // no receipt number.
    payment.m_cReceived = 'U';
    payment.m_sText = "Shoes";
    payment.m_dAmount = 40.0;
    // Two runs show that reopening does not spend a number either. Each untouched OK ends as
    // IDCANCEL.
    for (int run = 0; run < 2; ++run) {
        CDialogReceivedPayment dialog(db_.get());
        dialog.m_pPayment = &payment;
        Script([](ui::Dialog& d) { ui::test::Click(d, kPaymentOk); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(payment.m_nReference, NO_CODE);
    EXPECT_EQ(db_->GetLastReceiptNumber(), 41u);
}

TEST_F(PaymentDialogsTest, ReceiptIsPrintedWithOneLineEachTime)
{
    // One entry per call of the receipt printer seam, holding the arguments it was given.
    struct stPrinted {
        uint32_t person;
        std::string payer;
        std::vector<std::string> texts;
        std::vector<double> amounts;
        uint32_t number;
    };
    std::vector<stPrinted> printed;
    CPaymentRecord payment;
    payment.m_cType = 'R';
    payment.m_sName = "Walk-in";
    payment.m_sText = "Shoes";
    payment.m_dAmount = 40.0;
    // The record already carries receipt 9, and the printer is expected to receive 9 as the
    // number.
    payment.m_nReference = 9;
    {
        CDialogReceivedPayment dialog(db_.get());
        dialog.m_pPayment = &payment;
        Script([](ui::Dialog& d) {
            EXPECT_FALSE(d.GetDlgItem(kPrintReceipt)->IsWindowEnabled());
            ui::test::Click(d, ui::IDCANCEL);
        });
        dialog.DoModal();
    }
    // The seam is static, and its lambda captures the local vector by reference. That is why it is
    // cleared again before the test returns: a later dialog would otherwise call into a dead
    // vector.
    CDialogReceivedPayment::ReceiptPrinterSeam() = [&](CDatabase&, uint32_t person, const std::string& payer,
                                                        const std::vector<std::string>& texts,
                                                        const std::vector<double>& amounts, uint32_t number) {
        printed.push_back({person, payer, texts, amounts, number});
    };
    CDialogReceivedPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    Script([](ui::Dialog& d) {
        // Two clicks give two prints, each with the record's one line: text "Shoes" and amount 40.
        ui::test::Click(d, kPrintReceipt);
        ui::test::Click(d, kPrintReceipt);
        ui::test::Click(d, ui::IDCANCEL);
    });
    dialog.DoModal();
    CDialogReceivedPayment::ReceiptPrinterSeam() = nullptr;
    ASSERT_EQ(printed.size(), 2u);
    for (const stPrinted& p : printed) {
        // The payment has no m_nPerson, so the person passed is NO_CODE. The payer name comes from
        // m_sName.
        EXPECT_EQ(p.person, NO_CODE);
        EXPECT_EQ(p.payer, "Walk-in");
        EXPECT_EQ(p.texts, std::vector<std::string>{"Shoes"});
        EXPECT_EQ(p.amounts, std::vector<double>{40.0});
        EXPECT_EQ(p.number, 9u);
    }
}

TEST_F(PaymentDialogsTest, AddToDatabaseLinksThePaymentToTheNewPerson)
{
    CPaymentRecord payment;
    payment.m_cType = 'R';
    payment.m_sText = "Shoes";
    payment.m_dAmount = 40.0;
    payment.m_nReference = 3;
    CDialogReceivedPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    // The first script drives the payment dialog. The second drives the dialog its OK leads to,
    // where the typed text is taken and Return ends entry.
    Script([](ui::Dialog& d) {
        ui::test::Click(d, 1406);
        EXPECT_FALSE(d.GetDlgItem(1143)->IsWindowEnabled());
        ui::test::Click(d, kPaymentOk);
    });
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, 1023, "Lee");
        ui::test::SetText(d, 1024, "Ann");
        d.HandleDialogKey(ui::VK_RETURN);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Read straight after DoModal, so it is the code of the person that the dialog's road added.
    // The payment must now point to that person and carry the typed name.
    const uint32_t added = db_->m_nLastSavedCode;
    ASSERT_NE(added, NO_CODE);
    EXPECT_EQ(payment.m_nPerson, added);
    EXPECT_NE(payment.m_sName.find("Lee"), std::string::npos);
}

TEST_F(PaymentDialogsTest, RefundChecksAndPrintsACheque)
{
    // The clock's time of day, 10:00, is what the typed date takes. That is why the refusal reads
    // "02/30/2026-10:00AM".
    FixClock(2026, 3, 2, 10, 0);
    // A date starting with '#' is typed into the control key by key, so the control's own
    // validation runs. Other dates are set as values.
    const stEntryCase cases[] = {
        {"0.0009", nullptr, "Zero amount payment"},
        {"-30", nullptr, "Negative amount payment"},
        {"15", "12/31/1969", "Invalid refund date."},
        // Typed into the date field ('#'): a day February does not have.
        {"15", "#02302026", "02/30/2026-10:00AM is not a valid date and time."},
        {"15", "03/02/2026", nullptr},
    };
    for (const stEntryCase& c : cases) {
        CPaymentRecord refund;
        // Type 'q' opens the refund dialog, captioned "Payment by studio".
        refund.m_cType = 'q';
        refund.m_sText = "Cancelled class";
        CDialogRefund dialog(db_.get());
        dialog.m_pPayment = &refund;
        if (c.message) Answer({IDOK});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Payment by studio");
            ui::test::SetText(d, kPaymentAmount, c.amount);
            CDateTime& date = static_cast<CDialogRefund&>(d).m_Date;
            if (c.date && c.date[0] == '#') {
                // The control is clicked before the keys are sent. Each character after '#' then
                // goes to KeyDown in turn.
                date.Click(60);
                for (const char* key = c.date + 1; *key; ++key) date.KeyDown(*key);
            } else if (c.date) {
                date.SetValue(CDateTime::ParseText(c.date, 0));
            }
            ui::test::Click(d, kPaymentOk);
            if (c.message) {
                EXPECT_EQ(Boxes().back(), c.message);
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? IDCANCEL : IDOK) << c.amount;
        // Cancel after a refused OK puts back what the check had already stored.
        if (c.message) {
            // The refund starts at amount 0. A refused OK may already have stored the typed
            // amount, and the Cancel that follows must put the 0 back.
            EXPECT_DOUBLE_EQ(refund.m_dAmount, 0.0) << c.amount;
        }
    }

    // OK without a change ends as cancelled, the stamp untouched.
    CPaymentRecord refund;
    // An existing refund with stamp 4. The cheque is printed while the dialog is open, even though
    // the untouched OK then ends it as cancelled.
    refund.m_cType = 'q';
    refund.m_sName = "J. Doe";
    refund.m_sText = "Cancelled class";
    refund.m_dAmount = 60.0;
    refund.m_dDate = MakeDate(2026, 3, 2, 15, 30);
    refund.m_cStamp2User = 4;
    std::vector<stCheckData> cheques;
    // A static seam that records each cheque. It is reset to null before the local vector goes out
    // of scope.
    CDialogPaymentEdit::CheckPrinterSeam() = [&](CDatabase&, const stCheckData& c) { cheques.push_back(c); };
    CDialogRefund dialog(db_.get());
    dialog.m_pPayment = &refund;
    Script([](ui::Dialog& d) {
        ui::test::Click(d, kPrintCheck);
        ui::test::Click(d, kPaymentOk);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    CDialogPaymentEdit::CheckPrinterSeam() = nullptr;
    EXPECT_EQ(refund.m_cStamp2User, 4);
    ASSERT_EQ(cheques.size(), 1u);
    // The cheque takes the record's date without its time of day: 2026-03-02 15:30 becomes
    // midnight of the same day.
    EXPECT_DOUBLE_EQ(cheques[0].dDate, MakeDate(2026, 3, 2, 0, 0));
    EXPECT_EQ(cheques[0].sPayee, "J. Doe");
    EXPECT_DOUBLE_EQ(cheques[0].dAmount, 60.0);
    EXPECT_EQ(cheques[0].sMemo, "Refund");
}

TEST_F(PaymentDialogsTest, StudioCreditAmounts)
{
    // The same zero threshold as for received payments: "0.0005" is refused and "0.001" is kept.
    const stEntryCase cases[] = {
        {"0.0005", nullptr, "Zero amount payment"},
        {"-10", nullptr, "Negative amount payment"},
        {"0.001", nullptr, nullptr},
    };
    for (const stEntryCase& c : cases) {
        CPaymentRecord credit;
        credit.m_cType = 'c';
        credit.m_sText = "Referral";
        // The credit dialog takes its record in the constructor instead of through m_pPayment.
        CDialogStudioCredit dialog(db_.get(), &credit);
        if (c.message) Answer({IDOK});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Create a credit");
            ui::test::SetText(d, kPaymentAmount, c.amount);
            ui::test::Click(d, kPaymentOk);
            if (c.message) {
                EXPECT_EQ(Boxes().back(), c.message);
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? IDCANCEL : IDOK) << c.amount;
    }
    // A credit for a real student. The dialog is expected to show the student's first name in one
    // of its controls.
    const CPerson* student = AddStudent("Lane", "Ada");
    CPaymentRecord credit;
    credit.m_cType = 'c';
    credit.m_nPerson = student->m_nCode;
    credit.m_sText = "Referral";
    credit.m_dAmount = 25.0;
    // Stamp markers 3 and 50 must survive an OK that changes nothing and so ends as cancelled.
    credit.m_cStamp2User = 3;
    credit.m_dStamp2Date = 50.0;
    CDialogStudioCredit dialog(db_.get(), &credit);
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1143).find("Ada") != std::string::npos, true);
        ui::test::Click(d, kPaymentOk);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(credit.m_cStamp2User, 3);
    EXPECT_EQ(credit.m_dStamp2Date, 50.0);
}

// OK with nothing touched, decided once for every payment dialog: a stored record as it was ends
// as cancelled with its stamp kept; a new one, or one a command changed before the dialog opened
// (Mark as paid), is kept and stamped.
TEST_F(PaymentDialogsTest, OkUntouchedKeepsOnlyWhatANewRecordOrACommandChanged)
{
    FixClock(2026, 3, 2, 10, 0);
    struct stCase {
        const char* name;
        char type;      // a payment record's type, or 'S' a scheduled payment
        bool isNew;
        bool markPaid;  // a scheduled payment marked received before the dialog
        int result;
    };
    // An existing record with OK untouched always ends as IDCANCEL. A new record, or a scheduled
    // payment already marked paid, ends as IDOK and is stamped.
    const stCase cases[] = {
        {"payment by studio", 'P', false, false, IDCANCEL}, {"payment by studio, new", 'P', true, false, IDOK},
        {"received", 'R', false, false, IDCANCEL},          {"received, new", 'R', true, false, IDOK},
        {"refund", 'q', false, false, IDCANCEL},            {"refund, new", 'q', true, false, IDOK},
        {"credit", 'c', false, false, IDCANCEL},            {"credit, new", 'c', true, false, IDOK},
        {"scheduled", 'S', false, false, IDCANCEL},         {"scheduled, marked paid", 'S', false, true, IDOK},
        {"scheduled, new", 'S', true, false, IDOK},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One script per case, which only clicks OK, so any change comes from the record's state
        // before the dialog opened.
        Script([](ui::Dialog& d) { ui::test::Click(d, kPaymentOk); });
        uint8_t stamp = 0;
        int result = 0;
        if (c.type == 'S') {
            CSchedulePayment payment;
            payment.m_cKind = 'S';
            payment.m_sDescription = "Lessons";
            payment.m_dAmount = 80.0;
            payment.m_dDate = MakeDate(2026, 3, 1, 0, 0);
            payment.m_nReference = 7;
            payment.m_cStamp2User = 4;
            // The copy is taken before the kind flips to 'R', so m_pBefore holds the record as
            // stored. The pointer stays null when nothing was marked.
            CSchedulePayment before;
            before.CopyFrom(payment);
            // The kind changes before the dialog opens, as Mark as paid would. The dialog is
            // expected to keep 'R' and treat the change as one to store.
            if (c.markPaid) payment.m_cKind = 'R';
            CDialogEditScheduledPayment dialog(db_.get());
            dialog.m_pPayment = &payment;
            dialog.m_pBefore = c.markPaid ? &before : nullptr;
            dialog.m_bNewRecord = c.isNew;
            result = dialog.DoModal();
            stamp = payment.m_cStamp2User;
            EXPECT_EQ(payment.m_cKind, c.markPaid ? 'R' : 'S');
        } else {
            CPaymentRecord payment;
            payment.m_cType = c.type;
            payment.m_sText = "Lessons";
            payment.m_dAmount = 80.0;
            payment.m_nReference = 7;
            payment.m_cStamp2User = 4;
            // m_bNewRecord is set through the shared base CPaymentRecordDialog, so each of the
            // four dialogs is run the same way.
            auto run = [&](CPaymentRecordDialog& dialog) {
                dialog.m_bNewRecord = c.isNew;
                result = dialog.DoModal();
            };
            if (c.type == 'P') {
                CDialogPaymentEdit dialog(db_.get());
                dialog.m_pPayment = &payment;
                run(dialog);
            } else if (c.type == 'R') {
                CDialogReceivedPayment dialog(db_.get());
                dialog.m_pPayment = &payment;
                run(dialog);
            } else if (c.type == 'q') {
                CDialogRefund dialog(db_.get());
                dialog.m_pPayment = &payment;
                run(dialog);
            } else {
                CDialogStudioCredit dialog(db_.get(), &payment);
                run(dialog);
            }
            stamp = payment.m_cStamp2User;
        }
        EXPECT_EQ(result, c.result);
        // The stamp becomes 1 only when the record is kept. Otherwise it stays at the 4 it was
        // given.
        EXPECT_EQ(stamp, c.result == IDOK ? 1 : 4);
    }
}

TEST_F(PaymentDialogsTest, PaymentEditorOpensTheDialogOfTheType)
{
    // EditPaymentRecord picks the dialog by m_cType. 'q' and 'P' share the caption "Payment by
    // studio", so the caption alone does not tell those two apart.
    const struct {
        char type;
        const char* caption;
    } cases[] = {
        {'R', "Non-contract payment/purchase"},
        {'q', "Payment by studio"},
        {'c', "Create a credit"},
        {'P', "Payment by studio"},
    };
    for (const auto& c : cases) {
        CPaymentRecord payment;
        payment.m_cType = c.type;
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), c.caption) << c.type;
            ui::test::Click(d, ui::IDCANCEL);
        });
        // Cancel in whichever dialog opened comes back as IDCANCEL from EditPaymentRecord.
        EXPECT_EQ(db_->EditPaymentRecord(&payment, 0, nullptr), IDCANCEL);
    }
}

}  // namespace

namespace {

// The shopping cart dialog's price list and cart list boxes.
constexpr int kPriceList = 1373;
constexpr int kCart = 1374;

// Selects the price-list line that begins with `start` and moves it into the cart.
void SelectIntoCart(ui::Dialog& d, const std::string& start)
{
    // An ASSERT in a void helper returns from the helper only. The calling script goes on.
    ui::ListBox* list = d.List(kPriceList);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i).rfind(start, 0) == 0) {
            ui::test::SelectItem(d, kPriceList, i);
            ui::test::Click(d, 1375);
            return;
        }
    // A missing line is a non-fatal failure, so the script carries on with the cart as it is.
    ADD_FAILURE() << "no line " << start;
}

TEST_F(PaymentDialogsTest, CartNeedsAPurchaserAndCountsEachItemChosen)
{
    const CPerson* buyer = AddStudent("Lane", "Ada");
    // Four items with kinds 0, 'N', 'D' and 'p', the last one package-only. Only "Shoes" and
    // "Group class" are expected in the price list.
    AddItem("Shoes", 40.0, 0);
    AddItem("Group class", 15.0, 'N');
    AddItem("Ten percent", 10.0, 'D');
    CPriceListItem* packed = AddItem("Packed lesson", 30.0, 'p');
    packed->m_cPackageOnly = 1;
    // The parameter at 7 makes the dialog show receipt 8, and the stored payment later carries 8.
    db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 7);

    // The answer for the "No purchaser name" box that the first OK raises.
    Answer({IDOK});
    Script([&](ui::Dialog& d) {
        ui::ListBox* prices = d.List(kPriceList);
        ASSERT_NE(prices, nullptr);
        std::vector<std::string> offered;
        for (int i = 0; i < prices->GetCount(); ++i) offered.push_back(prices->GetText(i));
        // Sorted, so the check does not depend on the list's order.
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (std::vector<std::string>{"Group class [15.00]", "Shoes [40.00]"}));
        EXPECT_EQ(d.GetDlgItemText(1417), "Purchaser");
        EXPECT_EQ(d.GetDlgItemText(1371), "8");
        // Shoes once and Group class twice gives three cart lines. Removing the first line leaves
        // two Group class lines: 2 × 15.00 = 30.00.
        SelectIntoCart(d, "Shoes");
        SelectIntoCart(d, "Group class");
        SelectIntoCart(d, "Group class");
        EXPECT_EQ(d.List(kCart)->GetCount(), 3);
        // Out again: the shoes.
        ui::test::SelectItem(d, kCart, 0);
        ui::test::Click(d, 1014);
        EXPECT_EQ(d.List(kCart)->GetCount(), 2);
        ui::test::Click(d, kPaymentOk);
        EXPECT_EQ(Boxes().back(), "No purchaser name");
        // The purchaser is set straight on the dialog's m_nPerson, not chosen through its
        // controls.
        static_cast<CDialogShoppingCart&>(d).m_nPerson = buyer->m_nCode;
        ui::test::Click(d, 1212);  // Check
        // The text typed after choosing Check is what the payment's m_sMethodText is expected to
        // hold, with method 'C'.
        ui::test::SetText(d, 1134, "1001");
        ui::test::Click(d, kPaymentOk);
    });
    // CheckoutShoppingCart runs the scripted dialog. It stores one purchase with two items
    // totalling 30, and one received payment of 30 numbered 8. The counter then reads 8.
    ASSERT_EQ(db_->CheckoutShoppingCart(), 1);
    const auto* list = db_->GetItemList(TABLE_PURCHASE);
    ASSERT_EQ(list->size(), 1u);
    const CPurchaseRecord* sale = static_cast<const CPurchaseRecord*>(list->back().pItem);
    EXPECT_EQ(sale->m_nPerson, buyer->m_nCode);
    ASSERT_EQ(sale->m_Items.size(), 2u);
    EXPECT_DOUBLE_EQ(sale->GetTotal(1), 30.0);
    ASSERT_EQ(sale->m_Payments.size(), 1u);
    EXPECT_EQ(sale->m_Payments[0]->m_cKind, 'R');
    EXPECT_EQ(sale->m_Payments[0]->m_cMethod, 'C');
    EXPECT_EQ(sale->m_Payments[0]->m_sMethodText, "1001");
    EXPECT_DOUBLE_EQ(sale->m_Payments[0]->m_dAmount, 30.0);
    EXPECT_EQ(sale->m_Payments[0]->m_nReference, 8u);
    EXPECT_EQ(db_->GetLastReceiptNumber(), 8u);
}

TEST_F(PaymentDialogsTest, EmptyCartWithAPurchaserIsAccepted)
{
    const CPerson* buyer = AddStudent("Lane", "Ada");
    CDialogShoppingCart dialog(db_.get());
    Script([&](ui::Dialog& d) {
        static_cast<CDialogShoppingCart&>(d).m_nPerson = buyer->m_nCode;
        ui::test::Click(d, kPaymentOk);
    });
    // A purchaser alone is enough: the cart closes with IDOK, total 0.0 and no item codes.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_dTotal, 0.0);
    EXPECT_TRUE(dialog.m_aCodes.empty());
}

// A cart left unpaid takes no receipt number; a paid one takes the next. The counter moves only
// with the sale's store.
TEST_F(PaymentDialogsTest, CartLeftDueSpendsNoReceiptNumber)
{
    const CPerson* buyer = AddStudent("Lane", "Ada");
    struct Case {
        const char* what;
        int status;  // the status button
        uint32_t given, counter;
    } cases[] = {
        {"unscheduled", 1127, NO_CODE, 7},
        {"scheduled", 1210, NO_CODE, 7},
        {"paid", 1129, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is reset and saved each time, so one case's number cannot leak into the
        // next.
        db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 7);
        ASSERT_EQ(db_->SaveVarRecord(), 1);
        CDialogShoppingCart dialog(db_.get());
        Script([&](ui::Dialog& d) {
            static_cast<CDialogShoppingCart&>(d).m_nPerson = buyer->m_nCode;
            // Each status button is clicked before OK. Only the paid status gives the cart a
            // receipt number, 8.
            ui::test::Click(d, c.status);
            ui::test::Click(d, kPaymentOk);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.ReceiptGiven(), c.given);
        // Even the paid cart leaves the counter at 7, because the dialog alone stores no sale.
        EXPECT_EQ(db_->GetLastReceiptNumber(), c.counter);
    }
}

}  // namespace

namespace {

// The counter moves with the store that writes a number: a store refused leaves it and frees the
// number offered; a stored received entry moves it by one and carries the number.
TEST_F(PaymentDialogsTest, ReceiptCounterMovesWithTheStore)
{
    const CPerson* buyer = AddStudent("Lane", "Ada");
    struct Case {
        const char* what;
        char kind;
        bool stored;
        uint32_t counter;
    } cases[] = {
        {"number offered on money due: refused", 'S', false, 41},
        {"number offered on money received", 'R', true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is set to 41 and saved, so the offered number is 42.
        db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
        ASSERT_EQ(db_->SaveVarRecord(), 1);
        CPurchaseRecord purchase;
        purchase.m_nStatus = CPurchaseRecord::STATUS_ACTIVE;
        purchase.m_nPerson = buyer->m_nCode;
        purchase.m_dPrice = 40.0;
        purchase.m_cPricing = 'T';
        purchase.m_sDescription = "Shoes";
        auto entry = std::make_unique<CSchedulePayment>();
        entry->m_cKind = c.kind;
        entry->m_nPayer = buyer->m_nCode;
        entry->m_dAmount = 40.0;
        entry->m_sDescription = "Shoes";
        // OfferReceiptNumber hands out 42 while the counter read back stays at 41 until a store
        // succeeds.
        entry->m_nReference = db_->OfferReceiptNumber();
        ASSERT_EQ(entry->m_nReference, 42u);
        purchase.m_Payments.push_back(std::move(entry));
        const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
        // A refused store raises one message box, answered OK. A stored one raises none.
        if (!c.stored) Answer({IDOK});
        // AddTableItem gives 1 when the purchase is stored and 2 when it is refused. The list size
        // checks the same outcome.
        EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), c.stored ? 1 : 2);
        EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), before + (c.stored ? 1 : 0));
        if (!c.stored) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), std::string(CDatabase::kReceiptOnlyForMoneyReceived) + "\nNothing was saved.");
        } else {
            const auto* saved =
                static_cast<const CPurchaseRecord*>(db_->GetItemList(TABLE_PURCHASE)->back().pItem);
            ASSERT_EQ(saved->m_Payments.size(), 1u);
            EXPECT_EQ(saved->m_Payments[0]->m_nReference, 42u);
        }
        // ReadLastReceiptNumber reads the stored counter: 41 after the refusal, 42 after the
        // store.
        EXPECT_EQ(db_->ReadLastReceiptNumber(), c.counter);
        // The number the refused store carried is offered again.
        if (!c.stored) {
            // The refused store freed 42, so the next offer gives 42 again.
            EXPECT_EQ(db_->OfferReceiptNumber(), 42u);
        }
        // Called at the end of each case, after its checks, before the next case resets the
        // counter.
        db_->SettleReceiptOffers();
    }
}

}  // namespace
