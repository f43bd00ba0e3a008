#pragma once
// CDialogSelfCheckinSelect: "Student self check-in": the student picks today's activities and
// signs in; the chosen lessons are used, limited-quantity items charged (the item with the
// fewest uses left first), classes and walk-in items bought with their payment due, and a name
// tag (name, the chosen activities, the date) previewed in frame 1399 and printed on request.
//
// The opener sets the student, calls GetActivityTokens (0: nothing to offer, do not show it) and
// DoModal, and afterwards reads m_strPaymentNotice.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/RefreshHoldDialog.h"
#include "studio/DataToken.h"

class CPerson;
class CPriceListItem;
class CPurchaseItem;
class CPurchaseRecord;

// The message the dialog posts itself after its first paint: draw the first preview.
constexpr uint32_t MSG_SELFSIGNIN = 0x0402;

class CDialogSelfCheckinSelect : public CRefreshHoldDialog {
public:
    CDialogSelfCheckinSelect(CDatabase* database, ui::Window* parent = nullptr);

    // Builds the rows offered to the student today; their number.
    int GetActivityTokens();
    // The row to charge for a use of a limited-quantity item of the price-list code: the one
    // whose item has the fewest uses left (more than 0), the first of equals; -1 when none.
    int SelectFixedNumberItemToCharge(uint32_t priceListCode) const;
    // The uses left over the limited-quantity items of the rows of that code, each item once.
    uint32_t NumberRemainingOfFixedNumberItems(uint32_t priceListCode) const;
    // The selected rows' texts into m_aSelected (refusing lines past an item's limit); their number.
    int GetData();
    void OnMyOk();
    void OnSelchangeSelectlist();
    // The tag: the name line, the selected activities and the date line from (x, y).
    void DrawNameTag(ui::DC& dc, int x, int y);

    // The printer the clerk set up for name tags (a name or device string; "" the program's
    // default printer). The program sets it at start.
    static std::function<std::string()>& NameTagPrinter();
    // The file a tag printed on "PDF file" is written to, in the program's folder.
    static constexpr const char* kNameTagFile = "NAMETAG.PDF";

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(const ui::Msg& msg) override;

    CPerson* m_pStudent = nullptr;
    std::vector<stDataToken> m_aTokens;
    std::string m_strNameLine;
    std::string m_strDateLine;
    std::vector<std::string> m_aSelected;
    int m_bShown = 0;
    std::string m_strPaymentNotice;

protected:
    void OnOkButton() override { OnMyOk(); }

private:
    // The frame the tag is previewed in.
    class CTagPreview : public ui::Window {
    public:
        explicit CTagPreview(CDialogSelfCheckinSelect& owner) : m_Owner(owner) {}
        void OnPaint(ui::DC& dc) override;

    private:
        CDialogSelfCheckinSelect& m_Owner;
    };

    void FillList();
    // A self sign-in item the student holds unused lessons of is not sold: a row uses one of
    // them (unless one is offered already). False when the student holds none.
    bool OfferHeldLesson(const CPriceListItem& item, const std::vector<CPurchaseRecord*>& mine, DATE date);
    void AddHeldLessonRow(const CPriceListItem& item, CPurchaseRecord& purchase, size_t at, DATE date);
    // Asks, with its price, about every selected row that would buy an item; a declined one is
    // deselected. False when nothing is left selected.
    bool ConfirmSales();
    // The price-list item a row buys ('s' and '$' rows), else null.
    const CPriceListItem* SoldItem(const stDataToken& row) const;
    void PrintNameTag();
    // The tag on the name tag printer, with no dialog; false when it was not printed.
    bool PrintTag();
    // A message to the student, with the dialog out of the way while it is shown.
    void TellStudent(const std::string& text);
    std::string RowName(const stDataToken& row) const;
    // The purchase item of a lesson row, null for other rows.
    const CPurchaseItem* RowItem(const stDataToken& row) const;
    bool IsLimitedQuantityRow(const stDataToken& row) const;

    CTagPreview m_Preview{*this};
    // Set by the name tag's printing, whose sales were agreed before it printed.
    bool m_bSalesConfirmed = false;
};
