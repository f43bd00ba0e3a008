#pragma once
// CRefreshHoldDialog: the common behaviour of the data-entry dialogs: the database's timed
// refresh is held from the window's creation to its destruction under the dialog's class name,
// F1 opens the dialog's help topic (0x20000 plus its template number), Return moves on like Tab,
// and Return that reaches the default button runs the dialog's own OK button when it has one. A
// dialog that follows the other desks' changes holds no refresh: it takes them in instead.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/RefreshFollow.h"
#include "dialogs/RefreshHold.h"
#include "platform/ui/Dialog.h"

class CDatabase;

class CRefreshHoldDialog : public ui::Dialog {
public:
    CRefreshHoldDialog(const ui::DialogTemplate& tmpl, ui::Window* parent, CDatabase* database, std::string holdName,
                       int okButton = ui::IDOK);

    bool OnInitDialog() override;
    void OnDestroy() override;
    bool PreTranslateMessage(const ui::Msg& msg) override;
    // Enter (command 1) runs the OK button's checks when the dialog's OK is another control.
    void OnOK() override;

    CDatabase* m_pDatabase = nullptr;

protected:
    // The dialog's own OK (button `okButton`); the base ends with IDOK.
    virtual void OnOkButton() { ui::Dialog::OnOK(); }
    // False in a dialog whose Return presses the default button from any field but a multi-line
    // one (its date fields too: CDateTime::SetReturnConfirms).
    bool m_bReturnMovesOn = true;
    // From the constructor of a dialog that follows the other desks' changes: no refresh is held,
    // and `takeIn` is told of each refresh while the dialog is open (CRefreshFollow).
    void FollowInsteadOfHold(std::function<void(uint8_t table)> takeIn);
    // The follow of such a dialog, else null.
    CRefreshFollow* Follow() const { return m_pFollow.get(); }

private:
    CRefreshHold m_Hold;
    std::unique_ptr<CRefreshFollow> m_pFollow;
    int m_nOkButton;
};
