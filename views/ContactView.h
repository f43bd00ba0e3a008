#pragma once
// CContactView: the person list of one kind ('C' students, 'E' teachers and other employees),
// one line each (name with code, telephone, e-mail) under a header, with a scope (all or active
// persons only) and a category filter. It prints the list, sends e-mail to chosen persons and
// hands the highlighted person to the database's add, edit and delete operations.

#include "views/ScrollBase.h"

#include <cstdint>
#include <vector>

class CPerson;

class CContactView : public CScrollBase {
public:
    // Command ids shared by the person views.
    enum : int {
        kCmdMainView = 30036,
        kCmdCategory = 30095,
        kCmdFindFirst = 30046,
        kCmdFindRepeat = 30049,
        kCmdAdd = 30045,
        kCmdEdit = 30047,
        kCmdDelete = 30048,
        kCmdSchedule = 30057,
        kCmdEmail = 32853,
        kCmdPrint = 30056,
        kCmdFormat = 30066,
        kCmdAll = 30042,
        kCmdActive = 30043,
        kCmdHelp = 57670,
    };
    // The format record of the person lines.
    static constexpr uint32_t kFormatIndex = 4;
    static constexpr const char* kFormatTitle = "Person view";

    CContactView();

    void ClearLines() override;
    void SetUpLines() override;
    // A double-click or Return on a line edits it.
    void OnLButtonDblClk(int x, int y) override;
    void OnOtherKey(int vk) override;
    stFormatRecord* GetLine(int index, char& mark, char& status, std::string& text) override;
    std::string LineKey(int index) const override;

    // The person of the highlighted line, or null for an empty view.
    CPerson* GetHighlightedPerson() const;
    // True when the person passes the category filter.
    bool PassesCategoryFilter(const CPerson& person) const;

    void OnCategory();
    void OnPrint() { PrintLines(); }
    void SetScope(int all);

    char m_cKind = 'C';
    int m_nScopeAll = 1;
    std::vector<CPerson*> m_aLines;
    std::vector<uint32_t> m_aCategoryFilter;

protected:
    // The view's commands; they run only through OnCommand and the command table.
    void OnAdd();
    void OnFormat();
    void OnEmail();
    // The rows of a person list's window, with their handlers.
    static std::vector<stMenuCommand> ContactRows();
    // The highlighted person of the view a command was handed (null without a view, a database
    // or a line), and the view's database.
    static CPerson* StudentOf(ui::Window& window);
    static CDatabase* DatabaseOf(ui::Window& window);
    void DeleteHighlighted() override;
    void EditHighlighted() override;
    // Whether the command acts on the highlighted line or on every line (greyed in an empty list).
    static bool IsLineCommand(int id);
    // Installs the enabling of the person view's commands (those the command table lists for its
    // window) by what each needs besides its level.
    void InstallUpdaters();
    // The help topic of the view: 0x20000 plus its menu resource.
    virtual uint32_t HelpContext() const = 0;
};
