#pragma once
// CPaymentRecordDialog: what the dialogs that edit one payment record in place share. The start-up
// ends the dialog with Cancel when it has no record or database, attaches the combo boxes, holds
// the refresh and shows the record's stamp line; the combo boxes show codes (an account, a tax
// category, a person); the snapshot taken at the end of the start-up is put back on Cancel, so
// that nothing of the run survives it (not the stores of a failed check, not those of a print).
// The common fields (what for, amount, ID, method, status and date) are exchanged here, and OK
// is decided here: a record that equals the record as it was before the command that opened the
// dialog ends as cancelled with nothing stamped; a new record is never unchanged.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "dialogs/ReceiptNumberOffer.h"
#include "dialogs/RefreshHoldDialog.h"
#include "records/RecordBuffer.h"
#include "widgets/ComboMenu.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DateTimeControl.h"

class CPaymentRecordDialog : public CRefreshHoldDialog {
public:
    // The dialog follows the other desks' changes while it is open (TakeIn) rather than holding
    // the refresh; each of its commands runs whole before a refresh is taken in.
    CPaymentRecordDialog(const ui::DialogTemplate& tmpl, ui::Window* parent, CDatabase* database, std::string name,
                         int okButton = ui::IDOK);

    // The receipt number offered ends with the dialog (CReceiptNumberOffer::End).
    int DoModal() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnCommand(int id, int code) final;
    // The dialog's own commands: the date spin, OK and "Paid" here.
    virtual bool OnPaymentCommand(int id, int code);
    // Puts the record back as the start-up found it and ends with IDCANCEL.
    void OnCancel() override;

    // The controls the payment templates share.
    static constexpr int kIdName = 1143;
    static constexpr int kIdAmount = 1136;
    static constexpr int kIdID = 1134;
    static constexpr int kIdCheck = 1212;
    static constexpr int kIdCard = 1133;
    static constexpr int kIdCash = 1132;
    static constexpr int kIdScheduled = 1210;
    static constexpr int kIdUnscheduled = 1127;
    static constexpr int kIdPaid = 1129;
    static constexpr int kIdDate = 1010;
    static constexpr int kIdSpin = 1037;
    static constexpr int kIdAccount = 1147;
    static constexpr int kIdSecondCombo = 1148;  // tax category or teacher credit
    static constexpr int kIdReceipt = 1371;
    static constexpr int kIdPrintReceipt = 1372;
    static constexpr int kIdStamps = 1054;
    static constexpr int kIdOk = 1000;
    // Runs of template rows, joined into a template in its order: "For" (edit `forId`),
    // "Amount", the method buttons with "ID", the status buttons (in a "Status" box when
    // `boxed`), the date with its spin, the receipt number with "Print receipt", "Account" with
    // the second combo box (`label`), and the stamp line with OK and Cancel.
    using Rows = std::vector<ui::ControlTemplate>;
    static Rows ForRows(int forId);
    static Rows AmountRows();
    static Rows MethodRows();
    static Rows StatusRows(bool boxed);
    static Rows DateRows();
    static Rows ReceiptRows();
    static Rows AccountRows(const char* label);
    static Rows EndRows();
    static Rows JoinRows(std::initializer_list<Rows> runs);

    // The record is new (added, or copied from another to be added): OK stores it as it stands.
    bool m_bNewRecord = false;
    // The common fields as the controls show them: the name typed for the payer or payee (edit
    // 1143 where the template has one), what for, amount, ID, receipt number and date.
    std::string m_strName;
    std::string m_strFor;
    double m_dAmount = 0.0;
    std::string m_strID;
    unsigned m_nReceipt = 0;
    CDateTime m_Date;
    RadioGroup m_StatusButtons;
    RadioGroup m_MethodButtons;

protected:
    struct stComboAt {
        int id;
        CComboMenu* combo;
    };
    // The shared start-up; false when the dialog ended (no record or no database).
    template <class Record>
    bool BeginRecord(const Record* record, std::initializer_list<stComboAt> combos, int stampsId)
    {
        if (record == nullptr || m_pDatabase == nullptr) {
            EndDialog(ui::IDCANCEL);
            return false;
        }
        for (const stComboAt& c : combos) SubclassDlgItem(c.id, *c.combo);
        CRefreshHoldDialog::OnInitDialog();
        ShowStamps(stampsId, record->m_cStamp1User, record->m_dStamp1Date, record->m_cStamp2User, record->m_dStamp2Date);
        return true;
    }
    // Copies the record into `snapshot`; Cancel copies it back. OK finds the record unchanged
    // when it equals `before` (the record before the command that opened the dialog changed it),
    // or the snapshot when there is none; OK stamps a changed record as updated now.
    template <class Record>
    void KeepSnapshot(Record& record, Record& snapshot, const Record* before = nullptr)
    {
        snapshot.CopyFrom(record);
        m_fnRestore = [&record, &snapshot]() { record.CopyFrom(snapshot); };
        m_fnUnchanged = [&record, &snapshot, before]() { return record.IsEqual(before ? *before : snapshot); };
        m_fnStamp = [&record, this]() {
            record.m_cStamp2User = StampUser();
            record.m_dStamp2Date = GetNow();
        };
        m_fnUnstamp = [&record, &snapshot]() {
            record.m_cStamp2User = snapshot.m_cStamp2User;
            record.m_dStamp2Date = snapshot.m_dStamp2Date;
        };
        m_pRecord = &record;
    }

    // The common fields into the controls: the description's control `forId`; the ID, the
    // method buttons and the date (with its spin) where the template has them.
    void ShowCommon(int forId, const std::string& text, double amount, const std::string& id, char method, DATE date,
                    int dateMode);
    // The name edit: the linked person's name (the edit greyed), else the name `typed`.
    void ShowName(const std::string& typed, uint32_t person);
    // The receipt number shown: the record's `reference`, or the counter's next when it has none.
    void ShowReceipt(uint32_t reference);
    // A refresh of `table`: a receipt number merely offered (not typed over) becomes the
    // counter's next as the file now has it, so that the number shown is free.
    virtual void TakeIn(uint8_t table);
    // The receipt number typed, confirmed against the counter in the file (CReceiptNumberOffer);
    // false, to stay open, when it could not be confirmed or the number offered was taken at
    // another desk (the next free one is then shown).
    bool ConfirmReceipt();
    // The receipt number into `reference`: a number is given to money `received`, to a receipt
    // printed and to a number the clerk typed; a record still due keeps none merely offered.
    // False, to stay open, when it could not be confirmed (ConfirmReceipt).
    bool StoreReceipt(bool received, uint32_t& reference);
    // ValidateAndStore for "Print receipt": the receipt takes its number.
    bool StoreForReceipt();
    // The status buttons ("Scheduled", "Unscheduled", "Paid") bound and set to `status`.
    void ShowStatus(char status);
    // Reads the controls and checks the common fields in order: "No description of payment",
    // the amount (0 allowed when `zeroAllowed`, a negative one never), `more` (the dialog's own
    // checks), then the date (`dateMessage`). False after the first message.
    bool ReadCommon(bool zeroAllowed, const std::function<bool()>& more, const char* dateMessage, DATE& date);
    // The letters of the method and status buttons; `current` when none is checked.
    char ReadMethod(char current);
    char ReadStatus(char current);

    // Reads and stores the controls into the record; false (after its message) to stay open.
    virtual bool ValidateAndStore() = 0;
    // What else this run changed that OK must keep though the record is as it was.
    virtual bool HasOtherChanges() const { return false; }
    // After the stamp, before the dialog ends with IDOK.
    virtual void OnConfirmed() {}
    // Stores; unchanged ends as cancelled; changed is stamped and ends with IDOK.
    void OnOkButton() final;

    // Whether the amount can be paid: below 0 "Negative amount payment", below 0.001 "Zero
    // amount payment" (told, false).
    static bool CheckAmount(double amount);
    // The categories of `kind` with `code` selected (kept when the list lacks it).
    void ShowCategoryCode(CComboMenu& combo, char kind, uint32_t code);
    // The persons of `kind` with `code` selected (kept when the list lacks it).
    void ShowPersonCode(CComboMenu& combo, char kind, uint32_t code);

private:
    void ShowStamps(int id, uint8_t user1, double date1, uint8_t user2, double date2);
    // The user logged on to the dialog's database: who changed what OK stores.
    uint8_t StampUser() const;

    std::function<void()> m_fnRestore;
    std::function<bool()> m_fnUnchanged;
    std::function<void()> m_fnStamp;
    std::function<void()> m_fnUnstamp;
    // The record the dialog edits (KeepSnapshot), stored at OK when a store road opened it.
    const void* m_pRecord = nullptr;
    int m_nForId = -1;
    // The date shown at the start; a field that shows no time keeps its time of day.
    DATE m_dShownDate = 0.0;
    int m_nDateMode = 1;
    bool m_bHasID = false;
    bool m_bHasName = false;
    bool m_bHasDate = false;
    bool m_bHasReceipt = false;
    CReceiptNumberOffer m_Receipt;
    bool m_bPrinting = false;
};

// The payment date in a date field: 0.0 for the empty pattern; false when the text is no date.
bool ReadPaymentDate(const CDateTime& field, DATE& date);
